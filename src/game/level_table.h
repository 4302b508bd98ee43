// SPDX-License-Identifier: GPL-2.0-or-later
// The level table of one game: the eight levels' cell sizes and colours,
// scaled by the difficulty, and the sizes of the mazes they give.
#pragma once

#include <cstdint>

#include "game/maze.h"
#include "services/machine.h"

// 1.4, 1.0, 0.75, 0.5 or 0.3 for Difficulty 1..5; 0 for any other value.
float ScaleFactorFor(int16_t difficulty);

// The table as a game starts it: nominal cell sizes times the factor, the
// level colours, and no times yet.
LevelTable MakeLevelTable(float scaleFactor);

// The maze of one level, in cells.
struct LevelSize {
    int16_t columnCount;
    int16_t rowCount;
    int16_t entranceRow;
};
// Raises run-time error 11 (division by zero) when a cell size is 0, as it
// is for a difficulty without a factor.
LevelSize FormLevelSize(const LevelTable& table, int16_t level);

// The corners of level box n (1..8) in the level strip.
struct StripBoxCorners {
    Point topLeft;
    Point bottomRight;
};
StripBoxCorners StripBox(int16_t level);
