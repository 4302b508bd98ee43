// SPDX-License-Identifier: GPL-2.0-or-later
// A wait for the window's next event that a signal can end: SDL's own wait
// without a timeout sleeps through one. Only on the X11 build
// (ZIRK_HOST_X11); elsewhere it does not wait.
#pragma once

#include <SDL.h>

// Waits until the X server has something for window's connection, a byte
// comes on wakeDescriptor (-1: none) or timeoutMillis pass (-1: no end); the
// caller then takes the events from SDL. False at once when the window is
// not on X: the caller then waits as SDL does.
bool WaitForXEvent(SDL_Window* window, int wakeDescriptor, int timeoutMillis);
