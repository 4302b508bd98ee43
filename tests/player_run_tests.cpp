// SPDX-License-Identifier: GPL-2.0-or-later
// The player run: the marker's place and size, the moves and what they draw
// and sound, the running clock and the level's time.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/layout.h"
#include "game/maze_drawing.h"
#include "game/player_run.h"
#include "game_test_support.h"
#include "headless/headless_host.h"
#include "services/machine_host.h"
#include "services/pc_keys.h"
#include "services/rounding.h"

namespace {

using game_test::ReadText;

constexpr int64_t kSecond = 1000000;
const std::string kRight = ExtendedKey(kPcScanRight);
const std::string kLeft = ExtendedKey(kPcScanLeft);
const std::string kUp = ExtendedKey(kPcScanUp);
const std::string kDown = ExtendedKey(kPcScanDown);
const std::string kEscape = PcCharacterKey(kPcEscape);
constexpr int32_t kClickDivisor = 3977;  // 1193180 / 300, remainder dropped
constexpr int32_t kNoTime = -7;          // a levelTime the run has not set

struct DrawnLevel {
    MazeGrid grid;
    LevelRun run;
};

// The grid drawn as level `level` draws it, and the run's inputs.
DrawnLevel Draw(MazeGrid grid, int16_t level, int16_t entranceRow, int16_t colour) {
    const CellPixelSize cell = DrawMaze(grid, kPlayfield, colour);
    return DrawnLevel{std::move(grid), LevelRun{level, entranceRow, colour, cell}};
}

// A maze of one row: every passage east is open, 600 / columns wide and 420
// high, so the marker's radius is 0.3 x 600 / columns.
DrawnLevel Corridor(int16_t columns) {
    MazeGrid grid;
    BuildMaze(grid, columns, 1, 1);
    return Draw(std::move(grid), 1, 1, 13);
}

// Level n of the first game of Difficulty 2, drawn in its colour.
DrawnLevel FirstGameLevel(int16_t level) {
    constexpr int16_t kColours[8] = {13, 3, 1, 2, 12, 5, 4, 15};
    game_test::BuiltLevel built = std::move(game_test::BuildGameMazes()[level - 1]);
    return Draw(std::move(built.grid), level, built.size.entranceRow, kColours[level - 1]);
}

// Pixels of the colour from the centre outwards until the first other one.
int RunLength(int x, int y, int dx, int dy, uint8_t colour) {
    int length = 0;
    while (PixelAt(x + (length + 1) * dx, y + (length + 1) * dy) == colour) ++length;
    return length;
}

// The run with its key script; a wrong script fails fast on the time limit.
RunOutcome RunScripted(const DrawnLevel& level, int32_t& levelTime) {
    HeadlessSetTimeLimit(50000 * kSecond);
    return PlayerRun(level.grid, level.run, levelTime);
}

struct MarkerRow {
    int16_t level;
    int radius;
    int centreX, centreY;
};

TEST(PlayerRun, MarkerOfEveryLevelOfDifficultyTwoAndTheRingItLeaves) {
    // Radius 0.3f x the smaller cell side, rounded when drawn: 120 x 140 ->
    // 36, 100 x 105 -> 30, 85.714287 x 84 -> 25.2 -> 25, 60 -> 18, 54.545456
    // -> 16.36 -> 16, 50 -> 15, 40 -> 12, 30 -> 9. Start centres 20 + 0.5 w,
    // 10 + (e - 0.5) h, to even: 10 + 2.5 x 105 = 272.5 -> 272.
    const MarkerRow rows[] = {{1, 36, 80, 220}, {2, 30, 70, 272}, {3, 25, 63, 220}, {4, 18, 50, 220},
                              {5, 16, 47, 220}, {6, 15, 45, 246}, {7, 12, 40, 241}, {8, 9, 35, 238}};
    for (const MarkerRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "level " << row.level);
        // Given the level's maze, and the first open step from the start cell
        HeadlessReset();
        const DrawnLevel level = FirstGameLevel(row.level);
        const int entranceRow = level.run.entranceRow;
        int direction = 0;
        while (!game_test::StepOpen(level.grid, 1, entranceRow, direction)) ++direction;
        int x = 1, y = entranceRow;
        game_test::StepByScan(game_test::kStepScans[direction], x, y);
        // When the marker takes that step and the player presses Esc
        HeadlessPressKey(ExtendedKey(game_test::kStepScans[direction]));
        HeadlessPressKey(kEscape);
        int32_t levelTime = kNoTime;
        EXPECT_EQ(RunScripted(level, levelTime), RunOutcome::kAbandoned);

        // Then the start cell keeps a ring at the drawn radius, cleared
        // inside by the circle one pixel smaller
        const uint8_t colour = static_cast<uint8_t>(level.run.colour);
        EXPECT_EQ(PixelAt(row.centreX, row.centreY), 0);
        EXPECT_EQ(RunLength(row.centreX, row.centreY, 1, 0, 0), row.radius - 1);
        EXPECT_EQ(PixelAt(row.centreX + row.radius, row.centreY), colour);
        EXPECT_EQ(PixelAt(row.centreX - row.radius, row.centreY), colour);
        EXPECT_EQ(PixelAt(row.centreX, row.centreY + row.radius), colour);
        EXPECT_EQ(PixelAt(row.centreX, row.centreY - row.radius), colour);
        // and the marker stands solid in the next cell with that radius
        const Point centre =
            MarkerCentre(static_cast<int16_t>(x), static_cast<int16_t>(y), level.run.cellPixels);
        const int cx = int(centre.x), cy = int(centre.y);
        EXPECT_EQ(PixelAt(cx, cy), colour);
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            EXPECT_EQ(RunLength(cx, cy, dx, dy, colour), row.radius) << dx << ", " << dy;
        // The radii as numbers: drawn and erasing one pixel apart.
        const float radius = MarkerRadius(level.run.cellPixels);
        EXPECT_EQ(RoundHalfEven(radius), row.radius);
        EXPECT_EQ(RoundHalfEven(ErasingRadius(radius)), row.radius - 1);
        EXPECT_EQ(levelTime, kNoTime);
    }
}

TEST(PlayerRun, MarkerCentresOnExactHalvesGoToEven) {
    // Level 8: 30 x 35 cells; 10 + 0.5 x 35 = 27.5 -> 28, 62.5 -> 62,
    // 97.5 -> 98. Level 2: 100 x 105; 62.5 -> 62, 167.5 -> 168, 272.5 ->
    // 272, 377.5 -> 378. Level 3: 20 + 1.5 x 85.714287 = 148.57 -> 149.
    struct Case {
        CellPixelSize cell;
        int16_t column, row;
        float x, y;
    };
    const Case cases[] = {
        {{30, 35}, 1, 1, 35, 28},     {{30, 35}, 1, 2, 35, 62},          {{30, 35}, 1, 3, 35, 98},
        {{100, 105}, 1, 1, 70, 62},   {{100, 105}, 2, 2, 170, 168},      {{100, 105}, 3, 3, 270, 272},
        {{100, 105}, 6, 4, 570, 378}, {{600.0f / 7, 84}, 2, 1, 149, 52},
    };
    for (const Case& c : cases) {
        const Point centre = MarkerCentre(c.column, c.row, c.cell);
        EXPECT_EQ(centre.x, c.x) << c.column << ", " << c.row;
        EXPECT_EQ(centre.y, c.y) << c.column << ", " << c.row;
    }
}

TEST(PlayerRun, BlockedMovesAndOtherKeysDoNothingButTheClockRuns) {
    // Given level 1 of the first game: from the start (1, 2) only east is
    // open (the worked example's passages)
    HeadlessReset();
    const DrawnLevel level = FirstGameLevel(1);
    std::vector<uint8_t> pictureAtStart;
    HeadlessOnPoll([&] {
        if (pictureAtStart.empty())
            pictureAtStart.assign(ScreenPixels(), ScreenPixels() + kScreenWidth * kScreenHeight);
    });
    // When Up, Down, Left, Enter, F1, a letter, a digit and Home come, then
    // Esc at 2.3 s
    for (const std::string& key : {kUp, kDown, kLeft, PcCharacterKey(kPcEnter), ExtendedKey(kPcScanF1),
                                   std::string("a"), std::string("5"), ExtendedKey(kPcScanHome)})
        HeadlessPressKey(key, 100000);
    HeadlessScriptKeys({{2300000, kEscape}});
    int32_t levelTime = kNoTime;
    EXPECT_EQ(RunScripted(level, levelTime), RunOutcome::kAbandoned);
    // Then nothing sounded, no time was stored, the picture is as at the
    // first poll but for the clock field (row 29, columns 4 to 7), which
    // shows the last running value
    EXPECT_TRUE(HeadlessTones().empty());
    EXPECT_EQ(levelTime, kNoTime);
    EXPECT_EQ(ReadText(29, 4, 4), "   2");
    int changed = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool clockField = y >= 448 && y < 464 && x >= 24 && x < 56;
            if (!clockField) changed += PixelAt(x, y) != pictureAtStart[size_t(y * kScreenWidth + x)];
        }
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(PixelAt(80, 220), 13);  // the marker stays drawn after Esc
}

// The recorded sound as (divisor, units) pairs.
std::vector<std::pair<int32_t, int32_t>> Sounds() {
    std::vector<std::pair<int32_t, int32_t>> sounds;
    for (const RecordedTone& tone : HeadlessTones()) sounds.push_back({tone.divisor, tone.units});
    return sounds;
}

TEST(PlayerRun, StepThroughTheExitClicksPlaysTheTuneAndShowsTheTime) {
    // Given a corridor of three cells, 200 x 420 (marker radius 60, centres
    // x 120, 320, 520, y 220), and three Right keys typed ahead at 0.7 s
    HeadlessReset();
    const DrawnLevel level = Corridor(3);
    HeadlessScriptKeys({{700000, kRight}, {700000, kRight}, {700000, kRight}});
    // When the run takes them, one per pass
    int32_t levelTime = kNoTime;
    EXPECT_EQ(RunScripted(level, levelTime), RunOutcome::kFinished);
    // Then every cell shows its ring, no marker is left, and no disc was
    // drawn beyond the right edge
    for (int cx : {120, 320, 520}) {
        EXPECT_EQ(PixelAt(cx, 220), 0) << cx;
        EXPECT_EQ(PixelAt(cx + 60, 220), 13) << cx;
        EXPECT_EQ(PixelAt(cx + 59, 220), 0) << cx;
    }
    for (int x = 621; x < kScreenWidth; ++x) EXPECT_EQ(PixelAt(x, 220), 0) << x;
    // three clicks of 2 units, then C 262, E 330, G 392, E, C (divisors
    // 1193180 / f): eighths 87 + 12, the sixteenth 43 + 6
    const std::vector<std::pair<int32_t, int32_t>> expected = {{kClickDivisor, 2},
                                                               {kClickDivisor, 2},
                                                               {kClickDivisor, 2},
                                                               {4554, 87},
                                                               {0, 12},
                                                               {3615, 43},
                                                               {0, 6},
                                                               {3043, 87},
                                                               {0, 12},
                                                               {3615, 87},
                                                               {0, 12},
                                                               {4554, 87},
                                                               {0, 12}};
    EXPECT_EQ(Sounds(), expected);
    // and the time, 0.7 s rounded to 1, replaces the running clock
    EXPECT_EQ(levelTime, 1);
    EXPECT_EQ(ReadText(29, 4, 4), "   1");
    // The run returned when the tune had ended: 0.7 s, 2 + 2 + 2 + 445 units.
    EXPECT_GT(HeadlessNowMicros(), 700000 + 451 * 2496);
}

TEST(PlayerRun, MovingBackAndForthLeavesTheRingWhereTheMarkerIsNot) {
    HeadlessReset();
    const DrawnLevel level = Corridor(3);
    // Given Right, Left, Right, Left, then Esc
    for (const std::string& key : {kRight, kLeft, kRight, kLeft, kEscape}) HeadlessPressKey(key);
    int32_t levelTime = kNoTime;
    EXPECT_EQ(RunScripted(level, levelTime), RunOutcome::kAbandoned);
    // Then cell 1 holds the disc, cell 2 the ring, cell 3 nothing; four clicks
    EXPECT_EQ(PixelAt(120, 220), 13);
    EXPECT_EQ(PixelAt(320, 220), 0);
    EXPECT_EQ(PixelAt(380, 220), 13);
    EXPECT_EQ(PixelAt(580, 220), 0);
    EXPECT_EQ(game_test::CountTones(kClickDivisor, 2), 4);
    EXPECT_EQ(HeadlessTones().size(), 4u);
}

TEST(PlayerRun, StoredTimeRoundsHalvesToEvenWhereTheClockRoundsThemAway) {
    // The clock reads whole hundredths from 12:00:00; a key due at t comes
    // at the poll at t (1 ms steps), so the run lasts exactly t.
    struct Case {
        int64_t exitMicros;
        int32_t stored;
    };
    for (const Case c : {Case{12500000, 12}, Case{2500000, 2}, Case{3500000, 4}}) {
        HeadlessReset();
        const DrawnLevel level = Corridor(1);
        HeadlessScriptKeys({{c.exitMicros, kRight}});
        int32_t levelTime = kNoTime;
        EXPECT_EQ(RunScripted(level, levelTime), RunOutcome::kFinished);
        EXPECT_EQ(levelTime, c.stored) << c.exitMicros;
        const std::string digits = std::to_string(c.stored);
        EXPECT_EQ(ReadText(29, 4, 4), std::string(4 - digits.size(), ' ') + digits);
    }
}

TEST(PlayerRun, RunningClockShowsTheElapsedSecondsHalfAwayFromZero) {
    // Given a run the player leaves with Esc at 13 s; a poll hook sees the
    // field as the previous poll, 1 ms earlier, wrote it
    HeadlessReset();
    const DrawnLevel level = Corridor(1);
    const std::map<int64_t, std::string> expected = {
        {2000, "   0"}, {500000, "   0"}, {501000, "   1"}, {12500000, "  12"}, {12501000, "  13"}};
    std::map<int64_t, std::string> seen;
    HeadlessOnPoll([&] {
        if (expected.count(HeadlessNowMicros())) seen[HeadlessNowMicros()] = ReadText(29, 4, 4);
    });
    HeadlessScriptKeys({{13 * kSecond, kEscape}});
    int32_t levelTime = kNoTime;
    RunScripted(level, levelTime);
    // Then 0.499 s shows 0, 0.5 s shows 1, 12.499 s 12 and 12.5 s 13
    EXPECT_EQ(seen, expected);
}

TEST(PlayerRun, RunningClockWidensTheFieldFrom9999Point5Seconds) {
    struct Case {
        int64_t escapeMicros;
        const char* field;  // six cells from column 4
    };
    for (const Case c : {Case{9999250000, "9999  "}, Case{9999500000, "%10000"}}) {
        // Given polls every 0.25 s and Esc at the time
        HeadlessReset();
        HeadlessSetPollStep(250000);
        const DrawnLevel level = Corridor(1);
        HeadlessScriptKeys({{c.escapeMicros, kEscape}});
        int32_t levelTime = kNoTime;
        RunScripted(level, levelTime);
        // Then the last value shown fits the field, or grows it by "%"
        EXPECT_EQ(ReadText(29, 4, 6), c.field);
    }
}

TEST(PlayerRun, LevelTimeBeyondSixteenBitsKeepsItsTrueSeconds) {
    // Given polls every second and the step through the exit at 40000.2 s,
    // more than the 32767 a 16-bit time could hold
    HeadlessReset();
    HeadlessSetPollStep(kSecond);
    const DrawnLevel level = Corridor(1);
    HeadlessScriptKeys({{40000200000, kRight}});
    // When the run ends
    int32_t levelTime = kNoTime;
    EXPECT_EQ(RunScripted(level, levelTime), RunOutcome::kFinished);
    // Then the time is 40001 (the key comes at the first poll after it, at
    // 40001 s), shown after a "%" since five digits overflow the field
    EXPECT_EQ(levelTime, 40001);
    EXPECT_EQ(ReadText(29, 4, 6), "%40001");
}

TEST(PlayerRun, SecondsSinceTakesTheDifferenceModuloOneDay) {
    EXPECT_EQ(SecondsSince(43200.0f, 43212.5f), 12.5f);
    EXPECT_EQ(SecondsSince(100.0f, 100.0f), 0.0f);
    // 23:59:50 to 00:00:05 is 15 s, not -86385
    EXPECT_EQ(SecondsSince(86390.0f, 5.0f), 15.0f);
    // 86399.9921875 (23:59:59.99 in single precision) to 0.01: 0.0178125
    EXPECT_NEAR(SecondsSince(86399.99f, 0.01f), 0.0178125, 1e-7);
}

TEST(PlayerRun, ALevelAcrossMidnightShowsAndStoresItsTrueTime) {
    // Given a run that starts at 23:59:57
    HeadlessReset(8640000 - 300);
    const DrawnLevel level = Corridor(1);
    std::string fieldAtFour;
    HeadlessOnPoll([&] {
        if (HeadlessNowMicros() == 4001000) fieldAtFour = ReadText(29, 4, 7);
    });
    // When the player steps out at 5.2 s, after midnight
    HeadlessScriptKeys({{5200000, kRight}});
    int32_t levelTime = kNoTime;
    EXPECT_EQ(RunScripted(level, levelTime), RunOutcome::kFinished);
    // Then the clock showed 4 at 4 s (not "%-86396") and the time is 5
    EXPECT_EQ(fieldAtFour, "   4   ");
    EXPECT_EQ(levelTime, 5);
    EXPECT_EQ(ReadText(29, 4, 4), "   5");
}

}  // namespace
