// SPDX-License-Identifier: GPL-2.0-or-later
// Prints the eight mazes of the first game after program start, as the
// end-to-end tests steer through them: the machine as at program start, the
// generator re-seeded as every game does, then one maze per level with the
// sizes the game's own level table gives at the title menu's difficulty.
//
// Output, per level:
//   maze <level> <columnCount> <rowCount> <entranceRow>
//   east <y> <eastOpen(x, y) for x = 0 .. columnCount + 1, one digit each>
//   south <y> <southOpen(x, y) for x = 0 .. columnCount + 1>
//   (both for y = 0 .. rowCount + 1)
#include <cstdint>
#include <cstdio>

#include "game/level_table.h"
#include "game/maze.h"
#include "services/machine_host.h"

namespace {

// The difficulty the title menu starts a game with.
constexpr int16_t kDifficulty = 2;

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
    const LevelTable table = MakeLevelTable(ScaleFactorFor(kDifficulty));
    MazeGrid grid;
    for (int16_t level = 1; level <= kLevelCount; ++level) {
        const LevelSize size = FormLevelSize(table, level);
        BuildMaze(grid, size.columnCount, size.rowCount, size.entranceRow);
        PrintMaze(level, grid, size.entranceRow);
    }
    return 0;
}
