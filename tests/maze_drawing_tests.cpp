// SPDX-License-Identifier: GPL-2.0-or-later
// The maze drawing: where the wall lines lie, to the pixel, and that every
// closed wall and nothing else is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/layout.h"
#include "game/maze_drawing.h"
#include "game_test_support.h"
#include "headless/headless_host.h"
#include "services/machine.h"

namespace {

constexpr int16_t kColour = 13;

// A finished frame around a maze with every inner wall closed.
MazeGrid AllWallsGrid(int16_t columns, int16_t rows) {
    MazeGrid grid = game_test::FrameGrid(columns, rows, rows / 2 + 1);
    for (int x = 1; x <= columns; ++x)
        for (int y = 1; y <= rows; ++y) grid.Visited(x, y) = 1;
    return grid;
}

std::vector<int> ColouredXOnRow(int y) {
    std::vector<int> xs;
    for (int x = 0; x < kScreenWidth; ++x)
        if (PixelAt(x, y) == kColour) xs.push_back(x);
    return xs;
}

std::vector<int> ColouredYInColumn(int x) {
    std::vector<int> ys;
    for (int y = 0; y < kScreenHeight; ++y)
        if (PixelAt(x, y) == kColour) ys.push_back(y);
    return ys;
}

struct GridLines {
    int16_t columns, rows;
    int scanY;  // a pixel row inside the first cell row
    std::vector<int> columnLines;
    int scanX;  // a pixel column inside the first cell column
    std::vector<int> rowLines;
};

TEST(MazeDrawing, GridLinesOfLevelsOneThreeAndSix) {
    // Level 1: 120 x 140 cells. Level 3: 600 / 7 = 85.714287, so 20 +
    // 85.714287x rounds to 106, 191, 277, 363, 449, 534. Level 6: 52.5 high,
    // 62.5, 167.5, 272.5 and 377.5 go to the even 62, 168, 272, 378.
    const GridLines levels[] = {
        {5, 3, 80, {20, 140, 260, 380, 500, 620}, 80, {10, 150, 290, 430}},
        {7, 5, 50, {20, 106, 191, 277, 363, 449, 534, 620}, 60, {10, 94, 178, 262, 346, 430}},
        {12,
         8,
         30,
         {20, 70, 120, 170, 220, 270, 320, 370, 420, 470, 520, 570, 620},
         40,
         {10, 62, 115, 168, 220, 272, 325, 378, 430}},
    };
    for (const GridLines& level : levels) {
        // Given a maze of the level's size with every wall closed
        HeadlessReset();
        const MazeGrid grid = AllWallsGrid(level.columns, level.rows);
        // When it is drawn
        const CellPixelSize cell = DrawMaze(grid, kPlayfield, kColour);
        // Then the column and row lines lie at the listed pixels
        EXPECT_EQ(cell.width, 600.0f / level.columns);
        EXPECT_EQ(cell.height, 420.0f / level.rows);
        EXPECT_EQ(ColouredXOnRow(level.scanY), level.columnLines) << level.columns;
        EXPECT_EQ(ColouredYInColumn(level.scanX), level.rowLines) << level.columns;
    }
}

TEST(MazeDrawing, WallEndsComeFromTheWholeLineMinusTheFractionalCell) {
    // Level 3: the south wall of column 2 on row line 94 runs from 191 -
    // 85.714287 = 105.29 -> 105, one pixel left of the column-1 line at 106;
    // that of column 6 from 534 - 85.714287 = 448.29 -> 448.
    HeadlessReset();
    MazeGrid level3 = AllWallsGrid(7, 5);
    level3.SouthOpen(1, 1) = 1;  // no wall left of 105 on this line
    level3.SouthOpen(5, 1) = 1;  // nor left of 448 (column 5's wall ends at 449)
    DrawMaze(level3, kPlayfield, kColour);
    EXPECT_EQ(PixelAt(104, 94), 0);
    EXPECT_EQ(PixelAt(105, 94), kColour);
    EXPECT_EQ(PixelAt(447, 94), 0);
    EXPECT_EQ(PixelAt(448, 94), kColour);

    // Level 6: the east wall of row 3 on column line 70 runs from 168 -
    // 52.5 = 115.5 -> 116 (row line 115 lies above it); row 7's from 377.5
    // -> 378 minus 52.5 = 325.5 -> 326 (row line 325).
    HeadlessReset();
    MazeGrid level6 = AllWallsGrid(12, 8);
    for (int row : {2, 6}) {
        level6.EastOpen(1, row) = 1;                              // the wall above is open
        level6.SouthOpen(1, row) = level6.SouthOpen(2, row) = 1;  // and the row line beside it
    }
    DrawMaze(level6, kPlayfield, kColour);
    EXPECT_EQ(PixelAt(70, 115), 0);
    EXPECT_EQ(PixelAt(70, 116), kColour);
    EXPECT_EQ(PixelAt(70, 168), kColour);
    EXPECT_EQ(PixelAt(70, 325), 0);
    EXPECT_EQ(PixelAt(70, 326), kColour);
    EXPECT_EQ(PixelAt(70, 378), kColour);
}

TEST(MazeDrawing, FirstMazeHasItsExitGapAndAnUnbrokenLeftEdge) {
    // Given level 1 of the first game
    HeadlessReset();
    const std::vector<game_test::BuiltLevel> levels = game_test::BuildGameMazes();
    // When it is drawn
    DrawMaze(levels[0].grid, kPlayfield, kColour);
    // Then the right edge has its gap between y 150 and 290 (entrance row 2),
    // its pieces above and below touching the gap's ends
    for (int y = 10; y <= 430; ++y) {
        EXPECT_EQ(PixelAt(20, y), kColour) << y;
        EXPECT_EQ(PixelAt(620, y), (y > 150 && y < 290) ? 0 : kColour) << y;
    }
    for (int x = 20; x <= 620; ++x) {
        EXPECT_EQ(PixelAt(x, 10), kColour) << x;
        EXPECT_EQ(PixelAt(x, 430), kColour) << x;
    }
}

// Whether the inside of a wall's stretch between the crossing grid lines is
// drawn, all of it or none; -1 when it is partly drawn. The pixel next to
// each grid line is left out: a neighbouring wall, drawn from a whole line
// minus the fractional cell size, may reach one pixel into the stretch.
int WallShown(bool vertical, int line, int from, int to) {
    int lit = 0;
    for (int i = from + 2; i < to - 1; ++i)
        lit += (vertical ? PixelAt(line, i) : PixelAt(i, line)) == kColour;
    return lit == 0 ? 0 : (lit == to - from - 3 ? 1 : -1);
}

TEST(MazeDrawing, EveryClosedWallAndNoOtherOfTheFirstGame) {
    // Given the eight mazes of the first game
    HeadlessReset();
    const std::vector<game_test::BuiltLevel> levels = game_test::BuildGameMazes();
    for (const game_test::BuiltLevel& level : levels) {
        const MazeGrid& grid = level.grid;
        const int columns = grid.columnCount;
        const int rows = grid.rowCount;
        // When each is drawn on a clear screen
        ClearScreen();
        const CellPixelSize cell = DrawMaze(grid, kPlayfield, kColour);
        const auto px = [&](int x) { return int(std::nearbyint(20 + x * double(cell.width))); };
        const auto py = [&](int y) { return int(std::nearbyint(10 + y * double(cell.height))); };
        // Then each wall shows exactly when its flag is 0, and there are
        // C x R + C + R of them: (C + 1) R + C (R + 1) places, C R open
        int shown = 0;
        for (int x = 0; x <= columns; ++x) {
            for (int y = 1; y <= rows; ++y) {
                const int east = WallShown(true, px(x), py(y - 1), py(y));
                EXPECT_EQ(east, grid.EastOpen(x, y) == 0 ? 1 : 0) << columns << ": east " << x << ", " << y;
                shown += east == 1;
            }
        }
        for (int x = 1; x <= columns; ++x) {
            for (int y = 0; y <= rows; ++y) {
                const int south = WallShown(false, py(y), px(x - 1), px(x));
                EXPECT_EQ(south, grid.SouthOpen(x, y) == 0 ? 1 : 0)
                    << columns << ": south " << x << ", " << y;
                shown += south == 1;
            }
        }
        EXPECT_EQ(shown, columns * rows + columns + rows) << columns << " x " << rows;
        if (columns == 5) {
            EXPECT_EQ(shown, 23);  // the worked example: frame 15, inner 8
        }
        // and nothing lies outside the playfield
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (x < 20 || x > 620 || y < 10 || y > 430) {
                    ASSERT_EQ(PixelAt(x, y), 0) << x << ", " << y;
                }
    }
}

}  // namespace
