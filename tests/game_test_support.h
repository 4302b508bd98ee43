// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers the maze game's tests share: the random generator's steps, the
// first game's mazes rebuilt, a shortest way through a maze, and the text on
// the screen read back by its glyphs.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/level_table.h"
#include "game/maze.h"
#include "headless/headless_host.h"
#include "headless/screen_text.h"
#include "services/machine.h"
#include "services/machine_host.h"
#include "services/pc_keys.h"

namespace game_test {

// One step of the 24-bit generator: s * FD43FD + C39EC3 mod 2^24.
inline uint32_t NextState(uint32_t state) { return (state * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu; }

// How many draws lead from one generator state to another (the sequence
// has the full period, so the count is unique below 2^24).
inline int DrawsBetween(uint32_t before, uint32_t after) {
    int draws = 0;
    for (uint32_t state = before; state != after; state = NextState(state)) ++draws;
    return draws;
}

// Draws until the next draw lies in [low, high).
inline void AdvanceUntilNextDrawIn(double low, double high) {
    for (;;) {
        const double next = NextState(GeneratorState()) / 16777216.0;
        if (next >= low && next < high) return;
        Random();
    }
}

struct BuiltLevel {
    LevelSize size;
    MazeGrid grid;
};

// The mazes of the next game of the difficulty, rebuilt as the game builds
// them: a re-seed, then the eight levels in order.
inline std::vector<BuiltLevel> BuildGameMazes(int16_t difficulty = 2) {
    Reseed(1.0);
    const LevelTable table = MakeLevelTable(ScaleFactorFor(difficulty));
    std::vector<BuiltLevel> levels;
    for (int16_t level = 1; level <= kLevelCount; ++level) {
        BuiltLevel built{FormLevelSize(table, level), MazeGrid{}};
        BuildMaze(built.grid, built.size.columnCount, built.size.rowCount, built.size.entranceRow);
        levels.push_back(std::move(built));
    }
    return levels;
}

// Scan codes of the arrow keys, in the order east, south, west, north.
constexpr uint8_t kStepScans[4] = {kPcScanRight, kPcScanDown, kPcScanLeft, kPcScanUp};

// Whether the step from (x, y) in the direction (east, south, west, north)
// is open, by the flags the player run reads.
inline bool StepOpen(const MazeGrid& grid, int x, int y, int direction) {
    switch (direction) {
        case 0:
            return grid.EastOpen(x, y) != 0;
        case 1:
            return grid.SouthOpen(x, y) != 0;
        case 2:
            return grid.EastOpen(x - 1, y) != 0;
        default:
            return grid.SouthOpen(x, y - 1) != 0;
    }
}

// The scan codes of the shortest way from the start cell out through the
// exit (breadth-first over the open passages).
inline std::vector<uint8_t> SolveMaze(const MazeGrid& grid, int entranceRow) {
    constexpr int dx[4] = {1, 0, -1, 0};
    constexpr int dy[4] = {0, 1, 0, -1};
    const int columns = grid.columnCount + 2;
    const int rows = grid.rowCount + 2;
    std::vector<int> cameFrom(size_t(columns * rows), -1);  // direction taken into the cell
    std::deque<std::array<int, 2>> open{{1, entranceRow}};
    cameFrom[size_t(1 * rows + entranceRow)] = 4;
    while (!open.empty()) {
        const auto [x, y] = open.front();
        open.pop_front();
        if (x == grid.columnCount + 1) break;
        for (int d = 0; d < 4; ++d) {
            const int nx = x + dx[d];
            const int ny = y + dy[d];
            if (!StepOpen(grid, x, y, d) || cameFrom[size_t(nx * rows + ny)] != -1) continue;
            cameFrom[size_t(nx * rows + ny)] = d;
            open.push_back({nx, ny});
        }
    }
    std::vector<uint8_t> path;
    int x = grid.columnCount + 1;
    int y = entranceRow;
    if (cameFrom[size_t(x * rows + y)] == -1) return path;  // no way out
    while (cameFrom[size_t(x * rows + y)] != 4) {
        const int d = cameFrom[size_t(x * rows + y)];
        path.insert(path.begin(), kStepScans[d]);
        x -= dx[d];
        y -= dy[d];
    }
    return path;
}

// The cell reached from (x, y) by an arrow's scan code.
inline void StepByScan(uint8_t scanCode, int& x, int& y) {
    if (scanCode == kPcScanRight) ++x;
    if (scanCode == kPcScanLeft) --x;
    if (scanCode == kPcScanDown) ++y;
    if (scanCode == kPcScanUp) --y;
}

// The characters in text cells (row, column) onwards, read back by their
// glyphs; '?' for a cell that shows no glyph.
inline std::string ReadText(int row, int column, int count) {
    return TextAt(row, column, column + count - 1);
}

// The grid as it stands before the first walk: border cells 2, the
// passages between border cells open, the start cell in the maze and the
// exit open.
inline MazeGrid FrameGrid(int16_t columns, int16_t rows, int16_t entranceRow) {
    MazeGrid grid;
    grid.columnCount = columns;
    grid.rowCount = rows;
    const size_t elements = size_t(columns + 2) * size_t(rows + 2);
    grid.visited.assign(elements, 0);
    grid.eastOpen.assign(elements, 0);
    grid.southOpen.assign(elements, 0);
    for (int x = 0; x <= columns + 1; ++x) grid.Visited(x, 0) = grid.Visited(x, rows + 1) = 2;
    for (int y = 0; y <= rows + 1; ++y) grid.Visited(0, y) = grid.Visited(columns + 1, y) = 2;
    for (int x = 0; x <= columns; ++x) grid.EastOpen(x, 0) = grid.EastOpen(x, rows + 1) = 1;
    for (int y = 0; y <= rows; ++y) grid.SouthOpen(0, y) = grid.SouthOpen(columns + 1, y) = 1;
    grid.Visited(1, entranceRow) = 1;
    grid.EastOpen(columns, entranceRow) = 1;
    return grid;
}

// Tones of the recorded sound with the divisor and length.
inline int CountTones(int32_t divisor, int32_t units) {
    int count = 0;
    for (const RecordedTone& tone : HeadlessTones())
        if (tone.divisor == divisor && tone.units == units) ++count;
    return count;
}

}  // namespace game_test
