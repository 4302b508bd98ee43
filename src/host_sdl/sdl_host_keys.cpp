// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_host_keys.h"

// Ctrl must be down with Alt and GUI up. Shift and the lock keys are not looked at, so
// Ctrl+Shift+F8 still gives kMute.
HostShortcut HostShortcutOf(const SDL_Keysym& key) {
    if (!(key.mod & KMOD_CTRL) || (key.mod & (KMOD_ALT | KMOD_GUI))) return HostShortcut::kNone;
    switch (key.sym) {
        case SDLK_F8:
            return HostShortcut::kMute;
        case SDLK_F5:
            return HostShortcut::kScreenshot;
        case SDLK_F7:
            return HostShortcut::kIntegerScale;
        default:
            return HostShortcut::kNone;
    }
}
