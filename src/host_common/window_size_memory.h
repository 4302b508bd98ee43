// SPDX-License-Identifier: GPL-2.0-or-later
// The window size a desktop host remembers between runs: the size the
// player last gave the window, never one a switch to or from full screen
// passed through. A window that starts in full screen still comes back at
// the remembered size, and the sizes it is shown at on the way do not count.
#pragma once

#include <cstdint>

struct WindowSizeMemory {
    int width = 0;  // 0 x 0: none remembered
    int height = 0;
    bool fullscreen = false;
    // Asked of the window on leaving full screen and not seen yet: sizes
    // other than it are the switch's, until then.
    int askedWidth = 0;
    int askedHeight = 0;
    uint64_t askedUntilMillis = 0;
};

struct WindowSizeRequest {
    int width = 0;  // 0: nothing to ask
    int height = 0;
};

// How long sizes on the way back from full screen are not the player's.
constexpr uint64_t kWindowSwitchSettleMillis = 1000;

// The window opened, in full screen or not, with the size remembered from
// an earlier run (0 x 0: none).
WindowSizeMemory OpenedWindowMemory(int rememberedWidth, int rememberedHeight, bool fullscreen);

// The window as an event shows it. resized: the event says its size was
// changed (by the player or the window manager). Returns the size to ask
// the window for now: the remembered one when it has just left full screen.
WindowSizeRequest SeeWindow(WindowSizeMemory& memory, bool fullscreen, bool maximized, bool resized,
                            int width, int height, uint64_t nowMillis);
