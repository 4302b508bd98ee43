// SPDX-License-Identifier: GPL-2.0-or-later
// The player's run through one maze: the marker steered by the arrow keys
// from the start cell to the exit, with the level's clock running.
#pragma once

#include <cstdint>

#include "game/maze.h"
#include "game/maze_drawing.h"
#include "services/machine.h"

// What the run is given besides the grid.
struct LevelRun {
    int16_t level;        // 1..8: the clock field and strip box
    int16_t entranceRow;  // start row and exit row
    int16_t colour;       // the marker's colour, that of the level
    CellPixelSize cellPixels;
};

enum class RunOutcome {
    kFinished,   // through the exit: time stored, tune played, time shown
    kAbandoned,  // Esc
};

// Sets levelTime (whole seconds) only when the run is finished.
RunOutcome PlayerRun(const MazeGrid& grid, const LevelRun& run, int32_t& levelTime);

// The centre of cell (column, row), rounded to whole pixels with ties to
// even.
Point MarkerCentre(int16_t column, int16_t row, CellPixelSize cellPixels);
// The drawn radius, and the one-pixel-smaller radius that erases the marker
// down to its ring.
float MarkerRadius(CellPixelSize cellPixels);
float ErasingRadius(float markerRadius);

// Seconds from one clock reading to a later one. The clock is a time of day;
// across midnight the difference is taken modulo one day.
float SecondsSince(float startTime, float now);
