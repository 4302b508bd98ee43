// SPDX-License-Identifier: GPL-2.0-or-later
// Whole games on the headless host: the eight mazes solved by scripted keys
// on the virtual clock, the level strip, the sound, the tally, leaving early,
// two games in a row, midnight, and a difficulty without a factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/layout.h"
#include "game/level_table.h"
#include "game/player_run.h"
#include "game_test_support.h"
#include "headless/headless_host.h"
#include "services/machine.h"
#include "services/pc_keys.h"
#include "services/run_time_error.h"
#include "test_support.h"

namespace {

using game_test::BuiltLevel;
using game_test::ReadText;

constexpr int64_t kMillisecond = 1000;
constexpr int64_t kSecond = 1000000;
// The click (2 units) and the tune (445 units) of a finished level, a unit
// being 65536 / (1193180 x 22) s: 1.116 s, rounded up.
constexpr int64_t kLevelEndMicros = 1117 * kMillisecond;
constexpr int64_t kKeySpacing = 30 * kMillisecond;
constexpr int32_t kClickDivisor = 3977;
constexpr int16_t kColours[8] = {13, 3, 1, 2, 12, 5, 4, 15};

using Sound = std::pair<int32_t, int32_t>;  // divisor, units
const std::vector<Sound> kTune = {{4554, 87}, {0, 12},    {3615, 43}, {0, 6},     {3043, 87},
                                  {0, 12},    {3615, 87}, {0, 12},    {4554, 87}, {0, 12}};

std::string Field(int32_t number, size_t width) {
    const std::string digits = std::to_string(number);
    return std::string(width - std::min(width, digits.size()), ' ') + digits;
}

// A planned game: the keys, and what they must lead to.
struct Plan {
    std::vector<ScriptedKey> keys;
    std::vector<int32_t> levelTimes;                      // whole seconds per finished level
    std::vector<Sound> sounds;                            // clicks and tunes in order
    std::vector<std::vector<std::pair<int, int>>> cells;  // the cells each level's marker went through
    int64_t lastExitMicros = 0;
    int acceptedMoves = 0;
};

void Press(Plan& plan, int64_t atMicros, std::string bytes) {
    plan.keys.push_back({atMicros, std::move(bytes)});
}

// The first arrow that is blocked from the cell, if any.
int BlockedScan(const MazeGrid& grid, int x, int y) {
    for (int d = 0; d < 4; ++d)
        if (!game_test::StepOpen(grid, x, y, d)) return game_test::kStepScans[d];
    return -1;
}

// Solves the levels from `firstLevelStart` on. Each level gets a blocked
// arrow at the start, an ignored key, one more blocked arrow half-way, and
// its moves 30 ms apart; the step through the exit comes 0.2 s after a
// whole number of seconds from the level's start, so that the stored time
// is that number whatever the clock's hundredths and the poll steps add
// (and at least `minimumSeconds`).
// With `swallowAfterLevel` set, Esc and then the next level's first move
// are pressed during that level's tune: Esc is dropped, the move is the
// next level's first.
Plan PlanLevels(const std::vector<BuiltLevel>& levels, int levelCount, int64_t firstLevelStart,
                int swallowAfterLevel = 0, int32_t minimumSeconds = 1) {
    Plan plan;
    int64_t levelStart = firstLevelStart;
    bool firstMoveQueued = false;
    for (int n = 1; n <= levelCount; ++n) {
        const MazeGrid& grid = levels[size_t(n - 1)].grid;
        const std::vector<uint8_t> path = game_test::SolveMaze(grid, levels[size_t(n - 1)].size.entranceRow);
        int x = 1, y = levels[size_t(n - 1)].size.entranceRow;
        std::vector<std::pair<int, int>> cells{{x, y}};
        int64_t t = levelStart + 300 * kMillisecond;
        size_t first = 0;
        if (firstMoveQueued) {
            game_test::StepByScan(path[0], x, y);
            cells.push_back({x, y});
            first = 1;
        }
        Press(plan, t, ExtendedKey(uint8_t(BlockedScan(grid, x, y))));
        const std::string ignored[4] = {PcCharacterKey(kPcEnter), "a", ExtendedKey(kPcScanF1), "5"};
        Press(plan, t += kKeySpacing, ignored[n % 4]);
        for (size_t i = first; i + 1 < path.size(); ++i) {
            if (i == path.size() / 2 && BlockedScan(grid, x, y) >= 0)
                Press(plan, t += kKeySpacing, ExtendedKey(uint8_t(BlockedScan(grid, x, y))));
            Press(plan, t += kKeySpacing, ExtendedKey(path[i]));
            game_test::StepByScan(path[i], x, y);
            cells.push_back({x, y});
        }
        const int32_t seconds = std::max(int32_t((t - levelStart) / kSecond) + 1, minimumSeconds);
        const int64_t exit = levelStart + seconds * kSecond + 200 * kMillisecond;
        Press(plan, exit, ExtendedKey(path.back()));
        plan.levelTimes.push_back(seconds);
        plan.cells.push_back(cells);
        plan.acceptedMoves += int(path.size());
        for (size_t i = 0; i < path.size(); ++i) plan.sounds.push_back({kClickDivisor, 2});
        plan.sounds.insert(plan.sounds.end(), kTune.begin(), kTune.end());
        firstMoveQueued = false;
        if (n == swallowAfterLevel && n < levelCount) {
            const std::vector<uint8_t> next =
                game_test::SolveMaze(levels[size_t(n)].grid, levels[size_t(n)].size.entranceRow);
            Press(plan, exit + 500 * kMillisecond,
                  PcCharacterKey(kPcEscape));                              // dropped, or the game would end
            Press(plan, exit + 600 * kMillisecond, ExtendedKey(next[0]));  // the next level's first move
            firstMoveQueued = true;
        }
        plan.lastExitMicros = exit;
        levelStart = exit + kLevelEndMicros;
    }
    return plan;
}

std::vector<Sound> RecordedSounds() {
    std::vector<Sound> sounds;
    for (const RecordedTone& tone : HeadlessTones()) sounds.push_back({tone.divisor, tone.units});
    return sounds;
}

bool MarkerRingAt(int cx, int cy, int radius, uint8_t colour) {
    return PixelAt(cx, cy) == 0 && PixelAt(cx + radius - 1, cy) == 0 && PixelAt(cx + radius, cy) == colour &&
           PixelAt(cx - radius, cy) == colour;
}

TEST(Game, WholeGameSolvedByScriptedKeys) {
    // Given the eight mazes of the first game, rebuilt, and a plan that
    // solves them with blocked and ignored keys mixed in and a key swallowed
    // after level 2's tune; at the tally, four other keys before Esc
    HeadlessReset();
    const std::vector<BuiltLevel> levels = game_test::BuildGameMazes();
    HeadlessReset();
    HeadlessSetTimeLimit(600 * kSecond);
    Plan plan = PlanLevels(levels, 8, 0, 2);
    const int64_t escapeAt = plan.lastExitMicros + 3 * kSecond;
    for (const std::string& key :
         {PcCharacterKey(kPcEnter), ExtendedKey(kPcScanUp), std::string("x"), ExtendedKey(kPcScanF1)})
        Press(plan, plan.lastExitMicros + 2 * kSecond, key);
    Press(plan, escapeAt, PcCharacterKey(kPcEscape));
    HeadlessScriptKeys(plan.keys);

    // When the game is played
    int16_t difficulty = 2;
    PlayGame(difficulty);

    // Then it returned at the Esc of the tally, not before
    EXPECT_GE(HeadlessNowMicros(), escapeAt);
    EXPECT_LT(HeadlessNowMicros(), escapeAt + 10 * kMillisecond);
    // every accepted move clicked, every level ended with the tune, and
    // nothing else sounded
    EXPECT_EQ(RecordedSounds(), plan.sounds);
    EXPECT_EQ(game_test::CountTones(kClickDivisor, 2), plan.acceptedMoves);
    // each strip box is filled in its colour and shows its level's time
    int32_t total = 0;
    for (int16_t n = 1; n <= kLevelCount; ++n) {
        const int32_t seconds = plan.levelTimes[size_t(n - 1)];
        total += seconds;
        EXPECT_EQ(ReadText(kClockRow, ClockColumn(n), 4), Field(seconds, 4)) << "level " << n;
        EXPECT_EQ(PixelAt(80 * (n - 1) + 21, 445), kColours[n - 1]) << "level " << n;
        EXPECT_EQ(PixelAt(80 * (n - 1) + 58, 466), kColours[n - 1]) << "level " << n;
    }
    // the tally box (150, 145) to (490, 253) in colour 15 frames the three
    // texts, the total right-aligned in its five positions
    EXPECT_EQ(ReadText(11, 21, 40), " Gratuliere! Alle Labyrinthe geschafft! ");
    EXPECT_EQ(ReadText(13, 22, 38), " Ben\x94tigte Gesamtzeit: " + Field(total, 5) + " Sekunden ");
    EXPECT_EQ(ReadText(15, 24, 33), " Weiter mit der <ESCAPE> - Taste ");
    for (const auto& [x, y] :
         {std::pair{150, 145}, {490, 145}, {150, 253}, {490, 253}, {155, 200}, {485, 150}})
        EXPECT_EQ(PixelAt(x, y), 15) << x << ", " << y;
    // and level 8's way shows as rings (radius 9) outside the tally box,
    // while cells the marker never entered show none
    const CellPixelSize cell{30, 35};
    int ringsSeen = 0;
    for (int x = 1; x <= 20; ++x) {
        for (int y = 1; y <= 12; ++y) {
            const Point centre = MarkerCentre(int16_t(x), int16_t(y), cell);
            const int cx = int(centre.x), cy = int(centre.y);
            if (cx + 9 >= 150 && cx - 9 <= 490 && cy + 9 >= 145 && cy - 9 <= 253) continue;
            const auto& way = plan.cells[7];
            const bool entered = std::find(way.begin(), way.end(), std::pair{x, y}) != way.end();
            EXPECT_EQ(MarkerRingAt(cx, cy, 9, 15), entered) << x << ", " << y;
            ringsSeen += entered;
        }
    }
    EXPECT_GT(ringsSeen, 3);
}

TEST(Game, TotalBeyondSixteenBitsShowsItsTrueSum) {
    // Given eight levels of 4200 s each, 33600 s in all, more than 16 bits
    // hold; the long waits pass in large poll steps that stop short of each
    // key
    HeadlessReset();
    const std::vector<BuiltLevel> levels = game_test::BuildGameMazes();
    HeadlessReset();
    HeadlessSetTimeLimit(40000 * kSecond);
    Plan plan = PlanLevels(levels, 8, 0, 0, 4200);
    Press(plan, plan.lastExitMicros + 3 * kSecond, PcCharacterKey(kPcEscape));
    HeadlessScriptKeys(plan.keys);
    std::vector<int64_t> keyTimes;
    for (const ScriptedKey& key : plan.keys) keyTimes.push_back(key.atMicros);
    HeadlessOnPoll([&] {
        const int64_t now = HeadlessNowMicros();
        const auto next = std::upper_bound(keyTimes.begin(), keyTimes.end(), now);
        const int64_t untilNext = next == keyTimes.end() ? kMillisecond : *next - now - kMillisecond;
        HeadlessSetPollStep(std::clamp(untilNext, kMillisecond, 250 * kMillisecond));
    });
    // When the game is played
    int16_t difficulty = 2;
    PlayGame(difficulty);
    // Then every box shows 4200 and the tally the true sum
    for (int16_t n = 1; n <= kLevelCount; ++n) EXPECT_EQ(plan.levelTimes[size_t(n - 1)], 4200);
    for (int16_t n = 1; n <= kLevelCount; ++n) EXPECT_EQ(ReadText(kClockRow, ClockColumn(n), 4), "4200") << n;
    EXPECT_EQ(ReadText(13, 22, 38), " Ben\x94tigte Gesamtzeit: 33600 Sekunden ");
}

TEST(Game, EscapeDuringALevelLeavesAtOnce) {
    // Given the first game, two moves into level 1, then Esc
    HeadlessReset();
    const std::vector<BuiltLevel> levels = game_test::BuildGameMazes();
    HeadlessReset();
    HeadlessSetTimeLimit(60 * kSecond);
    const std::vector<uint8_t> path = game_test::SolveMaze(levels[0].grid, 2);
    HeadlessPressKey(ExtendedKey(path[0]), 500 * kMillisecond);
    HeadlessPressKey(ExtendedKey(path[1]), 500 * kMillisecond);
    HeadlessScriptKeys({{3600 * kMillisecond, PcCharacterKey(kPcEscape)}});
    // When the game is played
    int16_t difficulty = 2;
    PlayGame(difficulty);
    // Then it returned at the Esc, after two clicks and no tune
    EXPECT_LT(HeadlessNowMicros(), 3610 * kMillisecond);
    EXPECT_EQ(RecordedSounds(), (std::vector<Sound>{{kClickDivisor, 2}, {kClickDivisor, 2}}));
    // only box 1 is filled, with the running clock's last value; the others
    // are outlines; no tally was drawn
    EXPECT_EQ(ReadText(kClockRow, ClockColumn(1), 4), "   4");
    EXPECT_EQ(PixelAt(21, 445), 13);
    for (int16_t n = 2; n <= kLevelCount; ++n) {
        EXPECT_EQ(PixelAt(80 * (n - 1) + 20, 443), kColours[n - 1]) << n;
        EXPECT_EQ(PixelAt(80 * (n - 1) + 21, 445), 0) << n;
    }
    EXPECT_EQ(PixelAt(300, 200), 0);  // inside the tally box, clear in level 1's cell (3, 2)
    EXPECT_NE(ReadText(11, 21, 40), " Gratuliere! Alle Labyrinthe geschafft! ");
}

TEST(Game, SecondGameStartsFromTheSameCellSizesAndTheReseed) {
    // Given the mazes of a first and a second game, rebuilt in sequence: the
    // second re-seed keeps the low bits the first game's draws left, so its
    // mazes differ
    HeadlessReset();
    const std::vector<BuiltLevel> first = game_test::BuildGameMazes();
    const std::vector<BuiltLevel> second = game_test::BuildGameMazes();
    ASSERT_NE(first[0].grid.eastOpen, second[0].grid.eastOpen);
    HeadlessReset();
    HeadlessSetTimeLimit(600 * kSecond);
    Plan firstGame = PlanLevels(first, 8, 0);
    Press(firstGame, firstGame.lastExitMicros + 2 * kSecond, PcCharacterKey(kPcEscape));
    HeadlessScriptKeys(firstGame.keys);
    int16_t difficulty = 2;
    PlayGame(difficulty);

    // When a second game is played: level 1 by the second game's way, and
    // Esc in level 2
    const int64_t secondStart = HeadlessNowMicros();
    Plan secondGame = PlanLevels(second, 1, secondStart);
    const int64_t escapeAt = secondGame.lastExitMicros + kLevelEndMicros + 2 * kSecond;
    Press(secondGame, escapeAt, PcCharacterKey(kPcEscape));
    HeadlessScriptKeys(secondGame.keys);
    PlayGame(difficulty);

    // Then level 1 was the second game's maze (its way led out), level 2
    // has the same 100 x 105 cells as in the first game (marker radius 30
    // at (70, 272)), and the boxes show the new game's times
    EXPECT_GE(HeadlessNowMicros(), escapeAt);
    EXPECT_EQ(ReadText(kClockRow, ClockColumn(1), 4), Field(secondGame.levelTimes[0], 4));
    EXPECT_EQ(ReadText(kClockRow, ClockColumn(2), 4), "   2");
    EXPECT_EQ(PixelAt(70, 272), 3);
    EXPECT_EQ(PixelAt(70 + 30, 272), 3);
    EXPECT_EQ(PixelAt(70 + 31, 272), 0);
    // and both games clicked once per accepted move
    const std::vector<Sound> sounds = RecordedSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), Sound{kClickDivisor, 2}),
              firstGame.acceptedMoves + secondGame.acceptedMoves);
}

TEST(Game, LevelAcrossMidnightKeepsItsTrueTime) {
    // Given a game started at 23:59:55: level 1 solved after midnight, Esc
    // 2.2 s into level 2
    HeadlessReset();
    const std::vector<BuiltLevel> levels = game_test::BuildGameMazes();
    HeadlessReset(8640000 - 500);
    HeadlessSetTimeLimit(60 * kSecond);
    Plan plan = PlanLevels(levels, 1, 0, 0, 8);
    const int64_t levelTwoStart = plan.lastExitMicros + kLevelEndMicros;
    Press(plan, levelTwoStart + 2200 * kMillisecond, PcCharacterKey(kPcEscape));
    HeadlessScriptKeys(plan.keys);
    // When the game is played
    int16_t difficulty = 2;
    PlayGame(difficulty);
    // Then level 1 crossed midnight (5 s in) and stored its seconds, and
    // level 2's running clock counts from its start
    ASSERT_EQ(plan.levelTimes[0], 8);
    EXPECT_EQ(ReadText(kClockRow, ClockColumn(1), 4), "   8");
    EXPECT_EQ(ReadText(kClockRow, ClockColumn(2), 4), "   2");
}

TEST(Game, DifficultyWithoutAFactorIsADivisionByZeroAtTheFirstLevel) {
    for (int16_t difficulty : std::initializer_list<int16_t>{0, 6, -1}) {
        // Given a picture in the playfield
        HeadlessReset();
        FillBox(Point{100, 100}, Point{300, 300}, 7);
        // When a game of that difficulty starts, Then error 11 arises
        // after the strip is drawn and the playfield cleared, before the
        // first box is filled
        EXPECT_EQ(ErrorOf([&] { PlayGame(difficulty); }), kErrorDivisionByZero) << difficulty;
        EXPECT_EQ(PixelAt(200, 200), 0) << difficulty;
        EXPECT_EQ(PixelAt(20, 443), 13) << difficulty;
        EXPECT_EQ(PixelAt(619, 468), 15) << difficulty;
        EXPECT_EQ(PixelAt(21, 445), 0) << difficulty;
        EXPECT_EQ(HeadlessPollCount(), 0) << difficulty;
    }
}

}  // namespace
