// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/player_run.h"

#include <string>

#include "game/layout.h"
#include "services/rounding.h"
#include "shell/key_reader.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int16_t kClickHz = 300;
constexpr float kClickTicks = 0.1f;  // 2 sound units, about 5 ms
constexpr char kExitTune[] = "o2 l8cl16el8gl8el8c";

void DrawMarker(Point centre, float radius, int16_t colour) {
    DrawCircle(centre, radius, colour);
    FloodFill(Offset{0, 0}, colour, colour);
}

// Clears the disc at the current graphics point but for its outermost ring,
// which stays as the trail of the way taken.
void EraseMarker(float radius) {
    DrawCircle(Offset{0, 0}, ErasingRadius(radius), 0);
    FloodFill(Offset{0, 0}, 0, 0);
}

// Polls until a key comes, rewriting the running clock at every poll.
std::string WaitForKey(float startTime, int16_t level) {
    std::string keyText;
    do {
        keyText = PollKey();
        const float elapsedTime = SecondsSince(startTime, ClockSeconds());
        MoveCursor(kClockRow, ClockColumn(level));
        PrintFormatted("####", elapsedTime);
    } while (keyText.empty());
    return keyText;
}

// Moves the marker's cell when the key is an arrow towards an open
// passage; false for a blocked or any other key.
bool TryMove(const MazeGrid& grid, KeyCode code, int16_t& column, int16_t& row) {
    if (code == kKeyUp) {
        if (grid.SouthOpen(column, row - 1) == 0) return false;
        --row;
    } else if (code == kKeyDown) {
        if (grid.SouthOpen(column, row) == 0) return false;
        ++row;
    } else if (code == kKeyLeft) {
        if (grid.EastOpen(column - 1, row) == 0) return false;
        --column;
    } else if (code == kKeyRight) {
        if (grid.EastOpen(column, row) == 0) return false;
        ++column;
    } else {
        return false;
    }
    return true;
}

}  // namespace

Point MarkerCentre(int16_t column, int16_t row, CellPixelSize cellPixels) {
    // Exact in double from the single-precision cell size; a cell height of
    // 105 or 35 puts every other centre on an exact half.
    const double x = kPlayfieldLeft + (column - 0.5) * double(cellPixels.width);
    const double y = kPlayfieldTop + (row - 0.5) * double(cellPixels.height);
    return Point{static_cast<float>(RoundHalfEven(x)), static_cast<float>(RoundHalfEven(y))};
}

float MarkerRadius(CellPixelSize cellPixels) {
    return cellPixels.height <= cellPixels.width ? kMarkerFactor * cellPixels.height
                                                 : kMarkerFactor * cellPixels.width;
}

float ErasingRadius(float markerRadius) {
    // In single precision; whole-pixel rounding then makes it exactly one
    // pixel less than the drawn radius for every cell size of the game.
    return markerRadius + (-1.0001f);
}

float SecondsSince(float startTime, float now) {
    const float elapsed = now - startTime;
    if (elapsed >= 0) return elapsed;
    // Past midnight the time of day starts again at 0. The old program
    // showed about -86400 here; one day is added instead, the sum exact in
    // double and rounded once.
    return static_cast<float>(double(now) - double(startTime) + kSecondsPerDay);
}

RunOutcome PlayerRun(const MazeGrid& grid, const LevelRun& run, int32_t& levelTime) {
    const float markerRadius = MarkerRadius(run.cellPixels);
    const float startTime = ClockSeconds();
    int16_t column = 1;
    int16_t row = run.entranceRow;
    for (;;) {
        DrawMarker(MarkerCentre(column, row, run.cellPixels), markerRadius, run.colour);
        for (;;) {
            const KeyCode code = FoldKeyText(WaitForKey(startTime, run.level));
            if (code == kKeyEscape) return RunOutcome::kAbandoned;  // marker stays, no tone
            if (TryMove(grid, code, column, row)) break;
        }
        // The graphics point is still the old centre.
        EraseMarker(markerRadius);
        PlayTone(kClickHz, kClickTicks);
        if (column == grid.columnCount + 1 && row == run.entranceRow) break;
    }
    // Taken before the tune; an exact half goes to the even neighbour, where
    // the running clock rounded it away from zero.
    levelTime = static_cast<int32_t>(RoundHalfEven(SecondsSince(startTime, ClockSeconds())));
    PlayMusic(kExitTune);
    MoveCursor(kClockRow, ClockColumn(run.level));
    PrintFormatted("####", levelTime);
    return RunOutcome::kFinished;
}
