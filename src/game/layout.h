// SPDX-License-Identifier: GPL-2.0-or-later
// Where a game puts things on the 640 x 480 screen: the playfield that holds
// each maze and the strip of eight level boxes below it.
#pragma once

#include <cstdint>

#include "game/maze.h"
#include "services/machine.h"

// A rectangle from (left, top) to (left + width, top + height), both corners
// included.
struct Playfield {
    int16_t left;
    int16_t top;
    int16_t width;
    int16_t height;
};

constexpr int16_t kPlayfieldWidth = 600;
constexpr int16_t kPlayfieldHeight = 420;
constexpr int16_t kPlayfieldTop = 10;
// Centred on the screen: (640 - 600) / 2 is a whole 20.
constexpr int16_t kPlayfieldLeft = (kScreenWidth - kPlayfieldWidth) / 2;
constexpr Playfield kPlayfield{kPlayfieldLeft, kPlayfieldTop, kPlayfieldWidth, kPlayfieldHeight};

// The level strip: half a box's width, the box height, and the distance of
// two box centres (560 / 7 = 80, exact in single precision).
constexpr float kStripMargin = 20.0f;
constexpr float kStripBoxHeight = 25.0f;
constexpr int16_t kStripTop = 2 * kPlayfieldTop + kPlayfieldHeight + 3;
constexpr float kStripSpacing = (kPlayfieldWidth - kStripMargin * 2.0f) / (kLevelCount - 1);

// The marker's radius is this share of the smaller cell side.
constexpr float kMarkerFactor = 0.3f;

// The four-cell clock field of a level lies inside its strip box.
constexpr int16_t kClockRow = 29;
constexpr int16_t ClockColumn(int16_t level) { return static_cast<int16_t>(10 * level - 6); }
