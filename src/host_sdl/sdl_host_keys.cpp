// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_host_keys.h"

HostKey HostKeyOf(const SDL_Keysym& key) {
    if (!(key.mod & KMOD_CTRL) || (key.mod & (KMOD_ALT | KMOD_GUI))) return HostKey::kNone;
    switch (key.sym) {
        case SDLK_F8:
            return HostKey::kMute;
        case SDLK_F5:
            return HostKey::kScreenshot;
        default:
            return HostKey::kNone;
    }
}
