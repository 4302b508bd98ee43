// SPDX-License-Identifier: GPL-2.0-or-later
// The picture shown through SDL's renderer: for video drivers that give a
// window no surface of its own (Wayland with this SDL), and when asked for.
// The picture is scaled on the CPU, as into a window surface, into a
// texture of the window's size, and only the part a change reaches is
// uploaded; each showing is then one copy of it, without scaling. A window
// larger than the renderer's textures gets the largest texture of its shape,
// which the copy stretches.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "host_common/picture_layout.h"
#include "host_common/picture_scale.h"

// Creates the renderer and its textures for the window. False on failure
// (SDL_GetError tells why).
bool OpenRenderer(SDL_Window* window);
void CloseRenderer();

// Takes a changed rectangle of the picture (colours: the 16 attributes as
// 0xAARRGGBB) into the textures.
void RendererUpload(const uint8_t* attributes, const uint32_t colours[16], const PixelRect& changed);

// Draws the picture into the window as the layout wants it and presents.
void RendererPresent(bool integerScale);

// Lost textures: drawn again from the picture at the next showing.
void RendererTexturesLost(bool deviceLost);
// True when the picture must be uploaded whole before the next showing.
bool RendererNeedsWholePicture();
