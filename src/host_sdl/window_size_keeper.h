// SPDX-License-Identifier: GPL-2.0-or-later
// The window's size and full screen as settings that stick between runs:
// what the player leaves them at is kept, and given back at the next start.
#pragma once

#include <SDL.h>

#include "host_common/window_size_memory.h"
#include "host_sdl/settings_text.h"

// A window event of window's, other than its focus: full screen and the
// size the memory keeps go into settings. True when settings changed.
bool KeepWindowSize(SDL_Window* window, const SDL_WindowEvent& event, WindowSizeMemory& memory,
                    bool& fullscreen, DesktopSettings& settings);

// The size the player left the window at, where the command line asked for
// no scale (askedScale 0): kept within the usable area of its display, and
// centred in it. A window in full screen is given it too, for when it
// leaves full screen (and the memory asks for it again then).
void RestoreWindowSize(SDL_Window* window, const DesktopSettings& settings, int askedScale);
