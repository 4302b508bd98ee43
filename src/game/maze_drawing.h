// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing a level's maze into the playfield.
#pragma once

#include <cstdint>

#include "game/layout.h"
#include "game/maze.h"

// The size of one maze cell on the screen, fractions kept: 600 / 7 columns
// is 85.714287 pixels.
struct CellPixelSize {
    float width;
    float height;
};

// Draws every closed wall of the grid as a one-pixel line in the colour,
// the frame and its exit gap included, and returns the cell size it used.
CellPixelSize DrawMaze(const MazeGrid& grid, const Playfield& playfield, int16_t colour);
