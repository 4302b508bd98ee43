// SPDX-License-Identifier: GPL-2.0-or-later
// The walls of a maze: one DrawLine per closed wall, the frame coming out of
// the same loops as the inner walls.
#include "game/maze_drawing.h"

#include "services/machine.h"
#include "services/rounding.h"

namespace {

// The grid line of a column or row: origin plus index times the cell size,
// exact in double, to the nearest pixel with ties to even.
float GridLine(int16_t origin, int index, float cellPixels) {
    return static_cast<float>(RoundHalfEven(double(origin) + double(index) * double(cellPixels)));
}

}  // namespace

CellPixelSize DrawMaze(const MazeGrid& grid, const Playfield& playfield, int16_t colour) {
    const CellPixelSize cell{static_cast<float>(playfield.width) / static_cast<float>(grid.columnCount),
                             static_cast<float>(playfield.height) / static_cast<float>(grid.rowCount)};
    for (int x = 0; x <= grid.columnCount; ++x) {
        for (int y = 0; y <= grid.rowCount; ++y) {
            const float px = GridLine(playfield.left, x, cell.width);
            const float py = GridLine(playfield.top, y, cell.height);
            // The far ends are the whole-pixel line minus the fractional
            // cell size, in single precision: not the neighbouring grid
            // line, from which they may lie one pixel apart.
            if (grid.EastOpen(x, y) == 0) DrawLine(Point{px, py - cell.height}, Point{px, py}, colour);
            if (grid.SouthOpen(x, y) == 0) DrawLine(Point{px - cell.width, py}, Point{px, py}, colour);
        }
    }
    return cell;
}
