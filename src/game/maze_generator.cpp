// SPDX-License-Identifier: GPL-2.0-or-later
// The maze generator: a frame with one exit, then hunt passes that start
// random walks from the maze into the cells it has not reached yet.
#include <cstddef>
#include <new>
#include <utility>

#include "game/maze.h"
#include "services/machine.h"
#include "services/rounding.h"
#include "services/run_time_error.h"

namespace {

// East, south, west, north: the order of every neighbour search.
constexpr int kDirectionDx[4] = {1, 0, -1, 0};
constexpr int kDirectionDy[4] = {0, 1, 0, -1};

void CreateGrids(MazeGrid& grid, int16_t columnCount, int16_t rowCount) {
    const std::size_t elements = std::size_t(columnCount + 2) * std::size_t(rowCount + 2);
    MazeGrid fresh;
    fresh.columnCount = columnCount;
    fresh.rowCount = rowCount;
    try {
        fresh.visited.assign(elements, 0.0f);
        fresh.eastOpen.assign(elements, 0.0f);
        fresh.southOpen.assign(elements, 0.0f);
    } catch (const std::bad_alloc&) {
        RaiseRunTimeError(kErrorOutOfMemory);
    }
    grid = std::move(fresh);  // the previous level's grids go here
}

void CloseFrame(MazeGrid& grid, int16_t entranceRow) {
    const int columns = grid.columnCount;
    const int rows = grid.rowCount;
    for (int x = 0; x <= columns + 1; ++x) {
        grid.Visited(x, 0) = 2;
        grid.Visited(x, rows + 1) = 2;
    }
    for (int y = 0; y <= rows + 1; ++y) {
        grid.Visited(0, y) = 2;
        grid.Visited(columns + 1, y) = 2;
    }
    // Passages between two border cells: they keep the wall drawing, whose
    // loops also cover border row 0 and column 0, inside the playfield.
    for (int x = 0; x <= columns; ++x) {
        grid.EastOpen(x, 0) = 1;
        grid.EastOpen(x, rows + 1) = 1;
    }
    for (int y = 0; y <= rows; ++y) {
        grid.SouthOpen(0, y) = 1;
        grid.SouthOpen(columns + 1, y) = 1;
    }
    grid.Visited(1, entranceRow) = 1;         // the start cell
    grid.EastOpen(columns, entranceRow) = 1;  // the exit
}

// One hunt pass; true when it met a cell outside the maze.
bool HuntPass(MazeGrid& grid) {
    bool foundUnvisited = false;
    const int columns = grid.columnCount;
    const int rows = grid.rowCount;
    for (int x = 1; x <= columns; ++x) {
        for (int y = 1; y <= rows; ++y) {
            if (grid.Visited(x, y) != 0) continue;
            foundUnvisited = true;
            for (int direction = 0; direction < 4; ++direction) {
                int16_t walkX = static_cast<int16_t>(x + kDirectionDx[direction]);
                int16_t walkY = static_cast<int16_t>(y + kDirectionDy[direction]);
                if (grid.Visited(walkX, walkY) != 1) continue;
                // 1 .. rows x columns + 1; the product is exact in double.
                int16_t walkLength =
                    static_cast<int16_t>(RoundHalfEven(double(Random()) * rows * columns + 1));
                CarveWalk(walkX, walkY, walkLength, grid);
                break;
            }
        }
    }
    return foundUnvisited;
}

}  // namespace

void BuildMaze(MazeGrid& grid, int16_t columnCount, int16_t rowCount, int16_t entranceRow) {
    CreateGrids(grid, columnCount, rowCount);
    CloseFrame(grid, entranceRow);
    while (HuntPass(grid)) {
    }
}

void CarveWalk(int16_t& x, int16_t& y, int16_t& walkLength, MazeGrid& grid) {
    const int16_t steps = walkLength;
    for (int16_t step = 1; step <= steps; ++step) {
        // 1 below 1/3, 2 from 1/3 to 2/3, 3 above; formed exactly, as the
        // numeric unit of the old machine did, before the one rounding.
        int16_t directionNumber = static_cast<int16_t>(RoundHalfEven(double(Random()) * 3 + 0.5));
        // Only an exact 0 draw gives 0, which names no neighbour: it takes
        // the first free one, as 1 does. No game ever draws it here.
        if (directionNumber == 0) directionNumber = 1;

        // The directionNumber-th free neighbour, counting cyclically from
        // east; four blocked ones in the first round end the walk.
        int16_t freeCount = 0;
        int16_t blockedCount = 0;
        int direction = 0;
        for (;; direction = (direction + 1) % 4) {
            if (grid.Visited(x + kDirectionDx[direction], y + kDirectionDy[direction]) == 0) {
                ++freeCount;
            } else {
                ++blockedCount;
            }
            if (freeCount == 0 && blockedCount == 4) return;  // boxed in
            if (freeCount == directionNumber) break;
        }

        switch (direction) {
            case 0:
                grid.EastOpen(x, y) = 1;
                break;
            case 1:
                grid.SouthOpen(x, y) = 1;
                break;
            case 2:
                grid.EastOpen(x - 1, y) = 1;
                break;
            default:
                grid.SouthOpen(x, y - 1) = 1;
                break;
        }
        x = static_cast<int16_t>(x + kDirectionDx[direction]);
        y = static_cast<int16_t>(y + kDirectionDy[direction]);
        grid.Visited(x, y) = 1;
    }
}
