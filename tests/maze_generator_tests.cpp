// SPDX-License-Identifier: GPL-2.0-or-later
// The maze generator: the frame, the hunt passes and the random walks, down
// to the order of the random draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/maze.h"
#include "game_test_support.h"
#include "headless/headless_host.h"
#include "services/machine.h"
#include "services/machine_host.h"
#include "services/rounding.h"

namespace {

using game_test::DrawsBetween;

int OpenInteriorPassages(const MazeGrid& grid) {
    int open = 0;
    for (int x = 1; x <= grid.columnCount; ++x) {
        for (int y = 1; y <= grid.rowCount; ++y) {
            if (x < grid.columnCount && grid.EastOpen(x, y) != 0) ++open;
            if (y < grid.rowCount && grid.SouthOpen(x, y) != 0) ++open;
        }
    }
    return open;
}

// Invariants 1 to 5 of a finished maze, and that its interior passages
// form a spanning tree.
testing::AssertionResult IsFinishedMaze(const MazeGrid& grid, int entranceRow) {
    const int columns = grid.columnCount;
    const int rows = grid.rowCount;
    for (int x = 0; x <= columns + 1; ++x) {
        for (int y = 0; y <= rows + 1; ++y) {
            const bool interior = x >= 1 && x <= columns && y >= 1 && y <= rows;
            if (grid.Visited(x, y) != (interior ? 1.0f : 2.0f))
                return testing::AssertionFailure() << "visited(" << x << ", " << y << ")";
            // eastOpen: 1 between border cells and at the exit, free between
            // interior cells, 0 everywhere else.
            const float east = grid.EastOpen(x, y);
            const bool eastBetweenBorders = (y == 0 || y == rows + 1) && x <= columns;
            const bool eastInterior = x >= 1 && x < columns && y >= 1 && y <= rows;
            const bool exit = x == columns && y == entranceRow;
            if (!(east == 0 || east == 1) ||
                (eastBetweenBorders || exit ? east != 1 : !eastInterior && east != 0))
                return testing::AssertionFailure() << "eastOpen(" << x << ", " << y << ") = " << east;
            const float south = grid.SouthOpen(x, y);
            const bool southBetweenBorders = (x == 0 || x == columns + 1) && y <= rows;
            const bool southInterior = x >= 1 && x <= columns && y >= 1 && y < rows;
            if (!(south == 0 || south == 1) ||
                (southBetweenBorders ? south != 1 : !southInterior && south != 0))
                return testing::AssertionFailure() << "southOpen(" << x << ", " << y << ") = " << south;
        }
    }
    if (OpenInteriorPassages(grid) != columns * rows - 1)
        return testing::AssertionFailure() << OpenInteriorPassages(grid) << " open passages";
    // C x R - 1 passages that reach every cell from the start: a tree.
    std::vector<char> reached(size_t((columns + 2) * (rows + 2)), 0);
    std::vector<std::pair<int, int>> stack{{1, entranceRow}};
    int count = 0;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (x < 1 || x > columns || reached[grid.Index(x, y)]) continue;
        reached[grid.Index(x, y)] = 1;
        ++count;
        if (grid.EastOpen(x, y) != 0) stack.push_back({x + 1, y});
        if (grid.SouthOpen(x, y) != 0) stack.push_back({x, y + 1});
        if (grid.EastOpen(x - 1, y) != 0) stack.push_back({x - 1, y});
        if (grid.SouthOpen(x, y - 1) != 0) stack.push_back({x, y - 1});
    }
    if (count != columns * rows) return testing::AssertionFailure() << "reaches " << count << " cells";
    return testing::AssertionSuccess();
}

// Follows a walk given as letters E, S, W, N from (x, y): every step's
// passage is open and its cell in the maze. Returns the end cell.
std::pair<int, int> FollowWalk(const MazeGrid& grid, int x, int y, const std::string& steps) {
    for (char step : steps) {
        const int direction = static_cast<int>(std::string("ESWN").find(step));
        EXPECT_TRUE(game_test::StepOpen(grid, x, y, direction)) << step << " from " << x << ", " << y;
        x += (step == 'E') - (step == 'W');
        y += (step == 'S') - (step == 'N');
        EXPECT_EQ(grid.Visited(x, y), 1.0f) << x << ", " << y;
    }
    return {x, y};
}

// The walk length as the hunt draws it for a 5 x 3 maze.
int16_t DrawWalkLength5x3() { return static_cast<int16_t>(RoundHalfEven(double(Random()) * 3 * 5 + 1)); }

TEST(MazeGenerator, FirstMazeOfTheFirstGameWalkByWalk) {
    // Given program start, the game's re-seed and the 5 x 3 frame
    HeadlessReset();
    Reseed(1.0);
    MazeGrid grid = game_test::FrameGrid(5, 3, 2);

    // When the three walks of the first maze are carved
    // Then the first draw 0.76487368 gives the length 0.76487 x 15 + 1 =
    // 12.47 -> 12; the walk carves 11 cells, is boxed in at (5, 1) and took
    // 1 + 11 + 1 draws
    uint32_t before = GeneratorState();
    int16_t length = DrawWalkLength5x3();
    EXPECT_EQ(length, 12);
    int16_t x = 1, y = 2;
    CarveWalk(x, y, length, grid);
    EXPECT_EQ(std::make_pair(int(x), int(y)), std::make_pair(5, 1));
    EXPECT_EQ(FollowWalk(grid, 1, 2, "ESEEENWWNEE"), std::make_pair(5, 1));
    EXPECT_EQ(DrawsBetween(before, GeneratorState()), 13);
    EXPECT_EQ(length, 12);  // read, not changed

    // The second starts at (2, 3) with 8, carves west and is boxed in.
    before = GeneratorState();
    length = DrawWalkLength5x3();
    EXPECT_EQ(length, 8);
    x = 2, y = 3;
    CarveWalk(x, y, length, grid);
    EXPECT_EQ(std::make_pair(int(x), int(y)), std::make_pair(1, 3));
    EXPECT_EQ(FollowWalk(grid, 2, 3, "W"), std::make_pair(1, 3));
    EXPECT_EQ(DrawsBetween(before, GeneratorState()), 3);

    // The third starts at (3, 1) with 2 and uses its length up: 1 + 2 draws.
    before = GeneratorState();
    length = DrawWalkLength5x3();
    EXPECT_EQ(length, 2);
    x = 3, y = 1;
    CarveWalk(x, y, length, grid);
    EXPECT_EQ(FollowWalk(grid, 3, 1, "WW"), std::make_pair(1, 1));
    EXPECT_EQ(DrawsBetween(before, GeneratorState()), 3);
    EXPECT_EQ(OpenInteriorPassages(grid), 11 + 1 + 2);
    EXPECT_TRUE(IsFinishedMaze(grid, 2));
}

TEST(MazeGenerator, FirstMazeOfTheFirstGameHasItsFourteenPassages) {
    // Given program start and the re-seed
    HeadlessReset();
    Reseed(1.0);
    const uint32_t before = GeneratorState();
    // When level 1 (5 x 3, entrance row 2) is built
    MazeGrid grid;
    BuildMaze(grid, 5, 3, 2);
    // Then 19 draws were taken and exactly these passages are open
    EXPECT_EQ(DrawsBetween(before, GeneratorState()), 19);
    EXPECT_TRUE(IsFinishedMaze(grid, 2));
    for (int x = 1; x <= 5; ++x) {
        for (int y = 1; y <= 3; ++y) {
            const bool east = (x <= 4 && y != 2) || (y == 2 && (x == 1 || x == 3 || x == 4));
            const bool south = (x == 3 && y == 1) || (x == 2 && y == 2) || (x == 5 && y == 2);
            if (x < 5) {
                EXPECT_EQ(grid.EastOpen(x, y), east ? 1.0f : 0.0f) << x << ", " << y;
            }
            if (y < 3) {
                EXPECT_EQ(grid.SouthOpen(x, y), south ? 1.0f : 0.0f) << x << ", " << y;
            }
        }
    }
    // The exit is the frame's only opening; none beside the start cell.
    EXPECT_EQ(grid.EastOpen(5, 2), 1.0f);
    EXPECT_EQ(grid.EastOpen(0, 2), 0.0f);
}

TEST(MazeGenerator, DrawsOfTheFirstGamesEightLevels) {
    // Given program start and the re-seed of the first game
    HeadlessReset();
    Reseed(1.0);
    const LevelTable table = MakeLevelTable(ScaleFactorFor(2));
    constexpr int kDraws[8] = {19, 31, 45, 94, 92, 112, 180, 287};
    MazeGrid grid;
    for (int16_t level = 1; level <= kLevelCount; ++level) {
        // When each level is built in turn, Then it takes its draws
        const LevelSize size = FormLevelSize(table, level);
        const uint32_t before = GeneratorState();
        BuildMaze(grid, size.columnCount, size.rowCount, size.entranceRow);
        EXPECT_EQ(DrawsBetween(before, GeneratorState()), kDraws[level - 1]) << "level " << level;
        EXPECT_EQ(grid.columnCount, size.columnCount);
        EXPECT_EQ(grid.visited.size(), size_t(size.columnCount + 2) * size_t(size.rowCount + 2));
    }
}

TEST(MazeGenerator, EveryLevelOfEveryDifficultyIsAPerfectMaze) {
    HeadlessReset();
    for (int16_t difficulty = 1; difficulty <= 5; ++difficulty) {
        // Given a first and a second game of the difficulty (the second
        // starts from the low bits the first left)
        for (int game = 1; game <= 2; ++game) {
            const std::vector<game_test::BuiltLevel> levels = game_test::BuildGameMazes(difficulty);
            for (size_t i = 0; i < levels.size(); ++i) {
                // Then each maze keeps the frame, the border and a tree
                EXPECT_TRUE(IsFinishedMaze(levels[i].grid, levels[i].size.entranceRow))
                    << "difficulty " << difficulty << " game " << game << " level " << i + 1;
            }
        }
    }
}

TEST(MazeGenerator, NarrowAndSingleCellMazes) {
    HeadlessReset();
    Reseed(1.0);
    struct Size {
        int16_t columns, rows;
    };
    for (Size size : {Size{1, 1}, Size{1, 4}, Size{6, 1}, Size{2, 2}}) {
        MazeGrid grid;
        const int16_t entranceRow = static_cast<int16_t>(size.rows / 2 + 1);
        BuildMaze(grid, size.columns, size.rows, entranceRow);
        EXPECT_TRUE(IsFinishedMaze(grid, entranceRow)) << size.columns << " x " << size.rows;
    }
}

// A 4 x 3 frame (start cell (1, 2)) with the walk's cell (3, 2) in the maze
// and the named neighbours (E, S, W, N) in it as well, so that they are not
// free.
constexpr int kWalkX = 3;
constexpr int kWalkY = 2;
MazeGrid WalkCellWithBlocked(const std::string& blocked) {
    MazeGrid grid = game_test::FrameGrid(4, 3, 2);
    grid.Visited(kWalkX, kWalkY) = 1;
    for (char side : blocked) {
        const int x = kWalkX + (side == 'E') - (side == 'W');
        const int y = kWalkY + (side == 'S') - (side == 'N');
        grid.Visited(x, y) = 1;
    }
    return grid;
}

TEST(MazeGenerator, WalkTakesTheNumberedFreeNeighbourCountedFromEast) {
    struct Case {
        const char* blocked;
        double drawLow, drawHigh;  // the next draw lies here
        const char* taken;
    };
    // directionNumber is 1 below 1/3, 2 from 1/3 to 2/3 and 3 above; the
    // count runs E, S, W, N and round again.
    const Case cases[] = {
        {"E", 0.05, 0.30, "S"},   {"E", 0.36, 0.64, "W"},  {"E", 0.70, 0.95, "N"},   // three free
        {"SN", 0.05, 0.30, "E"},  {"SN", 0.36, 0.64, "W"}, {"SN", 0.70, 0.95, "E"},  // two free: 3 wraps
        {"ESW", 0.70, 0.95, "N"},                                                    // one free
    };
    HeadlessReset();
    for (const Case& c : cases) {
        // Given the walk's cell with the blocked neighbours and a draw in
        // the range
        MazeGrid grid = WalkCellWithBlocked(c.blocked);
        game_test::AdvanceUntilNextDrawIn(c.drawLow, c.drawHigh);
        const uint32_t before = GeneratorState();
        // When a walk of one step is carved
        int16_t x = kWalkX, y = kWalkY, length = 1;
        CarveWalk(x, y, length, grid);
        // Then it took the expected neighbour with one draw
        EXPECT_EQ(FollowWalk(grid, kWalkX, kWalkY, c.taken), std::make_pair(int(x), int(y)))
            << c.blocked << " " << c.drawLow;
        EXPECT_EQ(OpenInteriorPassages(grid), 1);
        EXPECT_EQ(DrawsBetween(before, GeneratorState()), 1);
    }
}

TEST(MazeGenerator, BoxedInWalkEndsAfterOneDrawAndCarvesNothing) {
    // Given the walk's cell with all four neighbours in the maze
    HeadlessReset();
    MazeGrid grid = WalkCellWithBlocked("ESWN");
    const uint32_t before = GeneratorState();
    // When a walk of five steps starts there
    int16_t x = kWalkX, y = kWalkY, length = 5;
    CarveWalk(x, y, length, grid);
    // Then the draw before the test was the only one, and nothing moved
    EXPECT_EQ(DrawsBetween(before, GeneratorState()), 1);
    EXPECT_EQ(std::make_pair(int(x), int(y)), std::make_pair(kWalkX, kWalkY));
    EXPECT_EQ(OpenInteriorPassages(grid), 0);
}

// Puts the generator in the state whose next draw is exactly 0, through
// the re-seed's rule: the low 8 bits by drawing, the middle 16 bits from the
// pattern of a double.
void MakeNextDrawZero() {
    uint32_t inverse = 0xFD43FD;  // the multiplier's inverse mod 2^24, by Newton steps
    for (int i = 0; i < 5; ++i) inverse *= 2 - 0xFD43FDu * inverse;
    const uint32_t target = ((0x1000000u - 0xC39EC3u) * inverse) & 0xFFFFFF;
    ASSERT_EQ(game_test::NextState(target), 0u);
    while ((GeneratorState() & 0xFF) != (target & 0xFF)) Random();
    const uint64_t pattern = (uint64_t(0x3FF0) << 48) | (uint64_t(0x3FF0 ^ (target >> 8)) << 32);
    double seed = 0;
    std::memcpy(&seed, &pattern, sizeof seed);
    Reseed(seed);
    ASSERT_EQ(GeneratorState(), target);
}

TEST(MazeGenerator, ExactZeroDirectionDrawTakesTheFirstFreeNeighbour) {
    // Given free neighbours south, west and north, and a next draw of 0
    HeadlessReset();
    MazeGrid grid = WalkCellWithBlocked("E");
    MakeNextDrawZero();
    // When a walk of one step is carved (0 x 3 + 0.5 rounds to 0)
    int16_t x = kWalkX, y = kWalkY, length = 1;
    CarveWalk(x, y, length, grid);
    // Then it ends, having taken the first free neighbour, as for 1
    EXPECT_EQ(std::make_pair(int(x), int(y)), std::make_pair(kWalkX, kWalkY + 1));
    EXPECT_EQ(grid.SouthOpen(kWalkX, kWalkY), 1.0f);
    EXPECT_EQ(OpenInteriorPassages(grid), 1);
}

}  // namespace
