// SPDX-License-Identifier: GPL-2.0-or-later
// The game's window: the 640 x 480 picture with its palette applied, scaled
// to the window and shown when it changed.
#pragma once

#include <SDL.h>

// Opens the window at its starting size. False when there is no display to
// open it on; the reason has then been reported.
bool OpenWindow();
bool WindowOpen();
void CloseWindow();

// Shows the picture when it changed since it was last shown, or when the
// window needs drawing again (resized, uncovered). True when the picture
// itself changed; rewriting pixels with the values they had is no change.
bool ShowPicture();

// Window and renderer events: size changes, exposure, lost textures.
void HandleWindowEvent(const SDL_Event& event);

// Alt+Enter: full screen at the desktop's own resolution and back.
void ToggleFullscreen();

// Whole multiples of the picture only (Ctrl+F7), from the next showing on.
void SetWindowIntegerScale(bool on);
