// SPDX-License-Identifier: GPL-2.0-or-later
// The host's own keys.
#include "host_sdl/sdl_host_keys.h"

#include <gtest/gtest.h>

namespace {

struct HostKeyCase {
    SDL_Keycode sym;
    uint16_t mod;
    HostKey expected;
};

TEST(HostKeyOf, CtrlF8MutesCtrlF5TakesAScreenshotEverythingElseIsTheGames) {
    const HostKeyCase cases[] = {
        {SDLK_F8, KMOD_LCTRL, HostKey::kMute},
        {SDLK_F8, KMOD_RCTRL, HostKey::kMute},
        {SDLK_F8, KMOD_LCTRL | KMOD_LSHIFT | KMOD_NUM, HostKey::kMute},
        {SDLK_F5, KMOD_LCTRL, HostKey::kScreenshot},
        {SDLK_F5, KMOD_RCTRL | KMOD_CAPS, HostKey::kScreenshot},
        {SDLK_F8, KMOD_NONE, HostKey::kNone},
        {SDLK_F5, KMOD_LSHIFT, HostKey::kNone},
        {SDLK_F8, KMOD_LALT, HostKey::kNone},
        {SDLK_F5, KMOD_LCTRL | KMOD_LALT, HostKey::kNone},
        {SDLK_F8, KMOD_LCTRL | KMOD_LGUI, HostKey::kNone},
        {SDLK_F1, KMOD_LCTRL, HostKey::kNone},
        {SDLK_PRINTSCREEN, KMOD_NONE, HostKey::kNone},
    };
    for (const HostKeyCase& c : cases) {
        SDL_Keysym key{};
        key.sym = c.sym;
        key.mod = c.mod;
        EXPECT_EQ(HostKeyOf(key), c.expected) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    }
}

}  // namespace
