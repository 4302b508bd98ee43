// SPDX-License-Identifier: GPL-2.0-or-later
// How the window shows itself to the desktop: the class the desktop entry
// names, so the window is grouped under the entry's icon, and the icon
// itself for desktops that take it from the window.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The desktop entry's id, which is also the window's class.
inline constexpr const char* kDesktopEntryId = "io.github.zirk.Zirk";

// Sets SDL_VIDEO_X11_WMCLASS and SDL_VIDEO_WAYLAND_WMCLASS to the entry's
// id (SDL reads them from the environment when its video starts, so this
// comes before). A value the user set is left as it is.
void SetDesktopWindowClass();

// A PNG's pixels as 8-bit R, G, B, A bytes, row by row. False for anything
// that is not a whole PNG.
bool DecodePngRgba(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height);

// Gives the window the game's built-in icon. False when it cannot be
// decoded or made into a surface (the window then keeps the desktop's).
bool SetGameWindowIcon(SDL_Window* window);
