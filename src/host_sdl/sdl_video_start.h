// SPDX-License-Identifier: GPL-2.0-or-later
// Starting SDL's video subsystem on a driver that has a display.
#pragma once

#include <string>

// Starts the video subsystem. Unless the user chose a driver
// (SDL_VIDEODRIVER), the X11 driver is tried alone first, so that when it
// fails its own error is the one reported; only then SDL's other drivers,
// in SDL's order, skipping Wayland where no compositor can be reached. A
// window-less driver (offscreen, dummy) that the user did not choose counts
// as no display. False with the reason (SDL's error, and what DISPLAY says)
// when no display could be opened; the subsystem is then shut down again.
bool StartVideo(std::string& reason);
