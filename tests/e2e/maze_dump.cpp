// SPDX-License-Identifier: GPL-2.0-or-later
// Prints the eight mazes of the first game after program start, as the
// end-to-end tests steer through them: the machine as at program start, the
// generator re-seeded as every game does, then one maze per level with the
// cell sizes the title menu's difficulty gives.
//
// Output, per level:
//   maze <level> <columnCount> <rowCount> <entranceRow>
//   east <y> <eastOpen(x, y) for x = 0 .. columnCount + 1, one digit each>
//   south <y> <southOpen(x, y) for x = 0 .. columnCount + 1>
//   (both for y = 0 .. rowCount + 1)
#include <cstdint>
#include <cstdio>

#include "game/maze.h"
#include "services/machine_host.h"

namespace {

// The level table's cell sizes at difficulty 2 (scale factor 1.0).
constexpr int16_t kCellWidth[kLevelCount] = {120, 100, 85, 60, 54, 48, 40, 30};
constexpr int16_t kCellHeight[kLevelCount] = {140, 100, 84, 60, 60, 48, 42, 35};
constexpr int16_t kPlayfieldWidth = 600;
constexpr int16_t kPlayfieldHeight = 420;

char Digit(float flag) { return flag != 0.0f ? '1' : '0'; }

void PrintMaze(int level, const MazeGrid& grid, int16_t entranceRow) {
    std::printf("maze %d %d %d %d\n", level, grid.columnCount, grid.rowCount, entranceRow);
    for (int y = 0; y <= grid.rowCount + 1; ++y) {
        std::printf("east %d ", y);
        for (int x = 0; x <= grid.columnCount + 1; ++x) std::putchar(Digit(grid.EastOpen(x, y)));
        std::printf("\nsouth %d ", y);
        for (int x = 0; x <= grid.columnCount + 1; ++x) std::putchar(Digit(grid.SouthOpen(x, y)));
        std::putchar('\n');
    }
}

}  // namespace

int main() {
    ResetMachine();
    Reseed(1.0);
    MazeGrid grid;
    for (int level = 1; level <= kLevelCount; ++level) {
        const auto columnCount = static_cast<int16_t>(kPlayfieldWidth / kCellWidth[level - 1]);
        const auto rowCount = static_cast<int16_t>(kPlayfieldHeight / kCellHeight[level - 1]);
        const auto entranceRow = static_cast<int16_t>(rowCount / 2 + 1);
        BuildMaze(grid, columnCount, rowCount, entranceRow);
        PrintMaze(level, grid, entranceRow);
    }
    return 0;
}
