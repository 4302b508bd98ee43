// SPDX-License-Identifier: GPL-2.0-or-later
// The remembered window size through any order of Alt+Enter, resizes and
// quitting, a window that starts in full screen included.
#include "host_common/window_size_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One thing the window reports: its state, and whether it says it was
// resized; at a time in milliseconds.
struct Seen {
    uint64_t at;
    bool fullscreen;
    bool resized;
    int width;
    int height;
    bool maximized = false;
};

struct SequenceCase {
    const char* name;
    int rememberedWidth;
    int rememberedHeight;
    bool startsFullscreen;
    std::vector<Seen> events;
    int width;  // remembered at the end
    int height;
    std::vector<WindowSizeRequest> asked;  // what the window was asked for, in order
};

TEST(WindowSizeMemory, KeepsThePlayersSizeThroughFullScreenSwitches) {
    const SequenceCase cases[] = {
        // The case players saw: 1500x1000 remembered, start in full screen,
        // Alt+Enter back: the window shows once at the size it was made
        // with before it takes the asked one.
        {"full-screen start, then back",
         1500,
         1000,
         true,
         {{100, false, true, 1280, 960}, {150, false, true, 1500, 1000}},
         1500,
         1000,
         {{1500, 1000}}},
        {"full-screen start, back, and the window manager never gives the size",
         1500,
         1000,
         true,
         {{100, false, true, 1280, 960}, {2000, false, true, 1400, 900}},
         1400,
         900,
         {{1500, 1000}}},
        {"full-screen start and quit", 1500, 1000, true, {}, 1500, 1000, {}},
        {"window, resize, full screen, back",
         0,
         0,
         false,
         {{100, false, true, 1500, 1000},
          {200, true, true, 1600, 1200},
          {300, false, true, 1600, 1200},
          {320, false, true, 1500, 1000}},
         1500,
         1000,
         {{1500, 1000}}},
        {"full screen twice over, then back",
         1500,
         1000,
         true,
         {{100, false, true, 1280, 960},
          {120, true, true, 1600, 1200},
          {200, false, true, 1600, 1200},
          {220, false, true, 1500, 1000}},
         1500,
         1000,
         {{1500, 1000}, {1500, 1000}}},
        {"resizes after the switch settled are the player's",
         1500,
         1000,
         true,
         {{100, false, true, 1500, 1000}, {400, false, true, 900, 700}},
         900,
         700,
         {{1500, 1000}}},
        {"a maximized window is not a size to keep",
         800,
         600,
         false,
         {{100, false, true, 1600, 1176, true}},
         800,
         600,
         {}},
        {"events that are not resizes change nothing",
         800,
         600,
         false,
         {{100, false, false, 1024, 768}},
         800,
         600,
         {}},
        {"nothing remembered: back from full screen asks nothing",
         0,
         0,
         true,
         {{100, false, true, 1280, 960}},
         1280,
         960,
         {}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSizeMemory memory =
            OpenedWindowMemory(c.rememberedWidth, c.rememberedHeight, c.startsFullscreen);
        std::vector<WindowSizeRequest> asked;
        for (const Seen& seen : c.events) {
            const WindowSizeRequest request = SeeWindow(memory, seen.fullscreen, seen.maximized, seen.resized,
                                                        seen.width, seen.height, seen.at);
            if (request.width > 0) asked.push_back(request);
        }
        EXPECT_EQ(memory.width, c.width);
        EXPECT_EQ(memory.height, c.height);
        ASSERT_EQ(asked.size(), c.asked.size());
        for (size_t i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].width, c.asked[i].width);
            EXPECT_EQ(asked[i].height, c.asked[i].height);
        }
    }
}

}  // namespace
