// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/window_size_memory.h"

// Decides which window sizes count as the player's own. The state made at opening is passed to
// SeeWindow with each event; full screen sets a flag, leaving it asks for the remembered size and
// starts a deadline, and other resizes update the memory.
WindowSizeMemory OpenedWindowMemory(int rememberedWidth, int rememberedHeight, bool fullscreen) {
    WindowSizeMemory memory;
    memory.width = rememberedWidth;
    memory.height = rememberedHeight;
    memory.fullscreen = fullscreen;
    return memory;
}

WindowSizeRequest SeeWindow(WindowSizeMemory& memory, bool fullscreen, bool maximized, bool resized,
                            int width, int height, uint64_t nowMillis) {
    if (fullscreen) {
        memory.fullscreen = true;
        memory.askedWidth = 0;
        memory.askedHeight = 0;
        return {};
    }
    WindowSizeRequest request;
    if (memory.fullscreen) {
        // Back from full screen: the window may come back at whatever size
        // it was made with; the player's own is asked for again.
        memory.fullscreen = false;
        if (memory.width > 0 && memory.height > 0) {
            memory.askedWidth = memory.width;
            memory.askedHeight = memory.height;
            memory.askedUntilMillis = nowMillis + kWindowSwitchSettleMillis;
            request = {memory.width, memory.height};
        }
    }
    // A maximized size is not remembered, and a pending ask stays pending.
    if (!resized || maximized) return request;
    if (memory.askedWidth != 0) {
        const bool asked = width == memory.askedWidth && height == memory.askedHeight;
        if (asked || nowMillis >= memory.askedUntilMillis) {
            memory.askedWidth = 0;
            memory.askedHeight = 0;
        }
        // With 800 x 600 asked at 5000 ms, a 1024 x 768 event at 5500 is ignored, but at 6000 it
        // is stored as the player's.
        if (asked || nowMillis < memory.askedUntilMillis) return request;
    }
    memory.width = width;
    memory.height = height;
    return request;
}
