// SPDX-License-Identifier: GPL-2.0-or-later
// The host's own keys.
#include "host_sdl/sdl_host_keys.h"

#include <gtest/gtest.h>

namespace {

// One key press as SDL describes it, by key code and modifier bits, with the shortcut it should
// give; kNone leaves the key to the game.
struct ShortcutCase {
    SDL_Keycode sym;
    uint16_t mod;
    HostShortcut expected;
};

// Either Ctrl will do, and Shift or a lock key held with it changes nothing, but Alt or the GUI
// key beside Ctrl cancels the shortcut.
TEST(HostShortcutOf, CtrlF8MutesCtrlF5TakesAScreenshotEverythingElseIsTheGames) {
    const ShortcutCase cases[] = {
        {SDLK_F8, KMOD_LCTRL, HostShortcut::kMute},
        {SDLK_F8, KMOD_RCTRL, HostShortcut::kMute},
        {SDLK_F8, KMOD_LCTRL | KMOD_LSHIFT | KMOD_NUM, HostShortcut::kMute},
        {SDLK_F5, KMOD_LCTRL, HostShortcut::kScreenshot},
        {SDLK_F7, KMOD_LCTRL, HostShortcut::kIntegerScale},
        {SDLK_F7, KMOD_LCTRL | KMOD_LALT, HostShortcut::kNone},
        {SDLK_F5, KMOD_RCTRL | KMOD_CAPS, HostShortcut::kScreenshot},
        {SDLK_F8, KMOD_NONE, HostShortcut::kNone},
        {SDLK_F5, KMOD_LSHIFT, HostShortcut::kNone},
        {SDLK_F8, KMOD_LALT, HostShortcut::kNone},
        {SDLK_F5, KMOD_LCTRL | KMOD_LALT, HostShortcut::kNone},
        {SDLK_F8, KMOD_LCTRL | KMOD_LGUI, HostShortcut::kNone},
        {SDLK_F1, KMOD_LCTRL, HostShortcut::kNone},
        {SDLK_PRINTSCREEN, KMOD_NONE, HostShortcut::kNone},
    };
    for (const ShortcutCase& c : cases) {
        // Only the key code and modifiers are filled in and the scan code stays zero, so the
        // answer must not depend on the key's place.
        SDL_Keysym key{};
        key.sym = c.sym;
        key.mod = c.mod;
        EXPECT_EQ(HostShortcutOf(key), c.expected) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    }
}

}  // namespace
