// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/level_table.h"

#include "game/layout.h"
#include "services/rounding.h"
#include "services/run_time_error.h"

namespace {

constexpr int16_t kNominalCellWidth[kLevelCount + 1] = {0, 120, 100, 85, 60, 54, 48, 40, 30};
constexpr int16_t kNominalCellHeight[kLevelCount + 1] = {0, 140, 100, 84, 60, 60, 48, 42, 35};
// Light magenta, cyan, blue, green, light red, magenta, red, and attribute
// 15, the text colour.
constexpr int16_t kLevelColour[kLevelCount + 1] = {0, 13, 3, 1, 2, 12, 5, 4, 15};

// The single-precision factor times the integer, exact in double, to the
// nearest integer with ties to even: 85 x 0.3f is 25.5000010... and gives
// 26, 54 x 0.75 is exactly 40.5 and gives 40.
int16_t Scale(int16_t size, float scaleFactor) {
    return static_cast<int16_t>(RoundHalfEven(double(size) * double(scaleFactor)));
}

}  // namespace

float ScaleFactorFor(int16_t difficulty) {
    switch (difficulty) {
        case 1:
            return 1.4f;
        case 2:
            return 1.0f;
        case 3:
            return 0.75f;
        case 4:
            return 0.5f;
        case 5:
            return 0.3f;
        default:
            return 0.0f;
    }
}

LevelTable MakeLevelTable(float scaleFactor) {
    LevelTable table{};
    for (int16_t n = 1; n <= kLevelCount; ++n) {
        table.cellWidth[n] = Scale(kNominalCellWidth[n], scaleFactor);
        table.cellHeight[n] = Scale(kNominalCellHeight[n], scaleFactor);
        table.levelColour[n] = kLevelColour[n];
        table.levelTime[n] = 0;
    }
    return table;
}

LevelSize FormLevelSize(const LevelTable& table, int16_t level) {
    const int16_t cellWidth = table.cellWidth[level];
    const int16_t cellHeight = table.cellHeight[level];
    // A difficulty without a factor leaves every cell size 0; the integer
    // division by it is the error.
    if (cellWidth == 0 || cellHeight == 0) RaiseRunTimeError(kErrorDivisionByZero);
    LevelSize size{};
    size.columnCount = static_cast<int16_t>(kPlayfieldWidth / cellWidth);
    size.rowCount = static_cast<int16_t>(kPlayfieldHeight / cellHeight);
    size.entranceRow = static_cast<int16_t>(size.rowCount / 2 + 1);
    return size;
}

StripBoxCorners StripBox(int16_t level) {
    // Box centres 40, 120, ..., 600; the right edge is centre + 19, so the
    // box is 40 pixels wide and the last one ends inside the playfield.
    const float centre = static_cast<float>(
        RoundHalfEven(kPlayfieldLeft + kStripMargin + static_cast<float>(level - 1) * kStripSpacing));
    return StripBoxCorners{Point{centre - kStripMargin, float(kStripTop)},
                           Point{centre + kStripMargin - 1.0f, float(kStripTop) + kStripBoxHeight}};
}
