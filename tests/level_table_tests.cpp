// SPDX-License-Identifier: GPL-2.0-or-later
// The level table: the difficulty's factor, the scaled cell sizes and the
// maze sizes they give, and the boxes of the level strip.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "game/layout.h"
#include "game/level_table.h"
#include "services/run_time_error.h"
#include "test_support.h"

namespace {

TEST(LevelTable, ScaleFactorsAreTheSinglePrecisionNumbers) {
    // Given each difficulty, Then its factor is the float nearest the
    // decimal, and every other difficulty has the factor 0.
    EXPECT_EQ(double(ScaleFactorFor(1)), 1.39999997615814208984375);
    EXPECT_EQ(double(ScaleFactorFor(2)), 1.0);
    EXPECT_EQ(double(ScaleFactorFor(3)), 0.75);
    EXPECT_EQ(double(ScaleFactorFor(4)), 0.5);
    EXPECT_EQ(double(ScaleFactorFor(5)), 0.300000011920928955078125);
    for (const int16_t other : std::initializer_list<int16_t>{0, 6, -1, 32767})
        EXPECT_EQ(ScaleFactorFor(other), 0.0f) << other;
}

struct ScaledLevel {
    int16_t cellWidth, cellHeight, columnCount, rowCount, entranceRow;
};

// Width x height (columns x rows, entrance row) per difficulty and level.
// Exact halves go to even: 54 x 0.75 = 40.5 -> 40, 42 x 0.75 = 31.5 -> 32,
// 30 x 0.75 = 22.5 -> 22, 85 x 0.5 = 42.5 -> 42, 35 x 0.5 = 17.5 -> 18; the
// float 0.3 lies above 0.3, so 85 x 0.3f = 25.500001 -> 26, 35 x 0.3f ->
// 11, 25 x 0.3f = 7.5000003 -> 8.
constexpr ScaledLevel kScaled[5][8] = {
    {{168, 196, 3, 2, 2},
     {140, 140, 4, 3, 2},
     {119, 118, 5, 3, 2},
     {84, 84, 7, 5, 3},
     {76, 84, 7, 5, 3},
     {67, 67, 8, 6, 4},
     {56, 59, 10, 7, 4},
     {42, 49, 14, 8, 5}},
    {{120, 140, 5, 3, 2},
     {100, 100, 6, 4, 3},
     {85, 84, 7, 5, 3},
     {60, 60, 10, 7, 4},
     {54, 60, 11, 7, 4},
     {48, 48, 12, 8, 5},
     {40, 42, 15, 10, 6},
     {30, 35, 20, 12, 7}},
    {{90, 105, 6, 4, 3},
     {75, 75, 8, 5, 3},
     {64, 63, 9, 6, 4},
     {45, 45, 13, 9, 5},
     {40, 45, 15, 9, 5},
     {36, 36, 16, 11, 6},
     {30, 32, 20, 13, 7},
     {22, 26, 27, 16, 9}},
    {{60, 70, 10, 6, 4},
     {50, 50, 12, 8, 5},
     {42, 42, 14, 10, 6},
     {30, 30, 20, 14, 8},
     {27, 30, 22, 14, 8},
     {24, 24, 25, 17, 9},
     {20, 21, 30, 20, 11},
     {15, 18, 40, 23, 12}},
    {{36, 42, 16, 10, 6},
     {30, 30, 20, 14, 8},
     {26, 25, 23, 16, 9},
     {18, 18, 33, 23, 12},
     {16, 18, 37, 23, 12},
     {14, 14, 42, 30, 16},
     {12, 13, 50, 32, 17},
     {9, 11, 66, 38, 20}},
};

TEST(LevelTable, ScaledCellSizesAndMazeSizesForEveryDifficulty) {
    for (int16_t difficulty = 1; difficulty <= 5; ++difficulty) {
        // Given the table a game of this difficulty starts with
        const LevelTable table = MakeLevelTable(ScaleFactorFor(difficulty));
        for (int16_t level = 1; level <= kLevelCount; ++level) {
            const ScaledLevel& expected = kScaled[difficulty - 1][level - 1];
            SCOPED_TRACE(testing::Message() << "difficulty " << difficulty << " level " << level);
            // Then the scaled sizes, and the counts 600 / width, 420 / height
            // and the middle row rows / 2 + 1
            EXPECT_EQ(table.cellWidth[level], expected.cellWidth);
            EXPECT_EQ(table.cellHeight[level], expected.cellHeight);
            const LevelSize size = FormLevelSize(table, level);
            EXPECT_EQ(size.columnCount, expected.columnCount);
            EXPECT_EQ(size.rowCount, expected.rowCount);
            EXPECT_EQ(size.entranceRow, expected.entranceRow);
            EXPECT_EQ(table.levelTime[level], 0);
        }
    }
}

TEST(LevelTable, LevelColoursDoNotDependOnTheDifficulty) {
    constexpr int16_t kColours[8] = {13, 3, 1, 2, 12, 5, 4, 15};
    for (float factor : {1.4f, 1.0f, 0.0f}) {
        const LevelTable table = MakeLevelTable(factor);
        for (int16_t level = 1; level <= kLevelCount; ++level)
            EXPECT_EQ(table.levelColour[level], kColours[level - 1]) << level;
    }
}

TEST(LevelTable, ZeroCellSizeIsADivisionByZero) {
    // Given a difficulty without a factor, every cell size is 0
    const LevelTable table = MakeLevelTable(ScaleFactorFor(0));
    EXPECT_EQ(table.cellWidth[1], 0);
    EXPECT_EQ(table.cellHeight[8], 0);
    // When a level's size is formed, Then run-time error 11 arises
    EXPECT_EQ(ErrorOf([&] { FormLevelSize(table, 1); }), kErrorDivisionByZero);
}

TEST(LevelTable, StripBoxesAre40By26PixelsBelowThePlayfield) {
    // Box n covers x 80(n - 1) + 20 .. 80(n - 1) + 59 and y 443 .. 468: the
    // centre 40 + 80(n - 1) minus 20 and plus 19.
    for (int16_t n = 1; n <= kLevelCount; ++n) {
        const StripBoxCorners box = StripBox(n);
        EXPECT_EQ(box.topLeft.x, 80.0f * (n - 1) + 20) << n;
        EXPECT_EQ(box.bottomRight.x, 80.0f * (n - 1) + 59) << n;
        EXPECT_EQ(box.topLeft.y, 443.0f);
        EXPECT_EQ(box.bottomRight.y, 468.0f);
        // The clock field, text row 29 and columns 10n - 6 .. 10n - 3, is
        // pixels 8(10n - 7) .. 8(10n - 3) - 1 and y 448 .. 463: inside it.
        const int fieldLeft = 8 * (ClockColumn(n) - 1);
        EXPECT_GT(fieldLeft, box.topLeft.x);
        EXPECT_LT(fieldLeft + 31, box.bottomRight.x);
    }
    // The last box ends one pixel inside the playfield's right edge.
    EXPECT_EQ(StripBox(8).bottomRight.x, float(kPlayfieldLeft + kPlayfieldWidth - 1));
}

}  // namespace
