// SPDX-License-Identifier: GPL-2.0-or-later
// The soak on the headless host: the whole program (title menu, pages,
// games, tally) fed with random key streams on the virtual clock, for many
// games in a row. At every poll an observer reads the machine and the
// screen and checks what must always hold:
//   - the marker is one solid disc in an interior cell, and from one poll to
//     the next it stays or steps through an open passage (or out through
//     the exit);
//   - every game's generator starts from the state the re-seed gives: the
//     middle 16 bits 3FF0, the low 8 bits carried over from the last draw
//     of the game before (0x050000 at program start), and each level's
//     maze is the one rebuilt here from that state;
//   - every finished level shows its time, and the tally shows their sum;
//   - the program ends only through Esc on the title screen, with status 0.
// The keys: arrows steering towards the exit or at random, Esc, Enter,
// function keys, letters and other keys, bursts longer than the type-ahead
// queue, and pauses that let the clock run.
//
// ZIRK_SOAK_GAMES sets the number of games (1000 by default, 100 in the
// sanitizers' build; the long form e.g. 100000), ZIRK_SOAK_SEED the seed of
// the key streams (printed with a failure).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/layout.h"
#include "game/level_table.h"
#include "game/maze.h"
#include "game/maze_drawing.h"
#include "game/player_run.h"
#include "game_test_support.h"
#include "headless/headless_host.h"
#include "services/machine_host.h"
#include "services/machine_probe.h"
#include "services/pc_keys.h"
#include "shell/title_menu.h"

namespace {

namespace fs = std::filesystem;
using game_test::BuiltLevel;

// A thousand games take some 15 s; the sanitizers' debug build is about
// twenty times slower, so it plays fewer by default.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultGames = 100;
#else
constexpr int kDefaultGames = 1000;
#endif
constexpr uint64_t kDefaultSeed = 20240601;
constexpr uint32_t kStateAtProgramStart = 0x050000;
constexpr uint32_t kReseedMiddle = 0x3FF000;  // Reseed(1): w3 3FF0 xor w2 0000
constexpr int16_t kLevelColours[kLevelCount + 1] = {0, 13, 3, 1, 2, 12, 5, 4, 15};
constexpr int64_t kSecond = 1000000;
// The click before the tune and the tune itself: 2 + 445 sound units.
constexpr double kLevelEndSeconds = 447 * 65536.0 / (1193180.0 * 22.0);
// Where the cursor stands when the program polls: behind the title's last
// text, behind a level's clock field, and on the row below the tally.
constexpr TextCursor kTitleCursor{27, 63};
constexpr TextCursor kTallyCursor{16, 1};
// Guards against a program that no longer reacts: no game of the soak comes
// near these (the walk is steered harder towards the exit the longer a
// level lasts).
constexpr int64_t kMaxPollsPerGame = 2000000;
constexpr int kMaxKeysPerLevel = 20000;

struct SoakFailure {
    std::string message;
};

bool SameCursor(TextCursor a, TextCursor b) { return a.row == b.row && a.column == b.column; }

int64_t EnvironmentNumber(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || text[0] == '\0') return fallback;
    return std::strtoll(text, nullptr, 10);
}

// Puts the generator into an exact state: its low 8 bits run through a cycle
// of their own (256 draws), and a re-seed then sets bits 8 to 23 from the
// top 32 bits of a double (w3 xor w2; w3 = 3FF0 keeps it a plain number).
void SetGeneratorState(uint32_t state) {
    while ((GeneratorState() & 0xFF) != (state & 0xFF)) Random();
    const uint64_t w3 = 0x3FF0;
    const uint64_t w2 = ((state >> 8) & 0xFFFF) ^ w3;
    const uint64_t pattern = (w3 << 48) | (w2 << 32);
    double seed = 0;
    std::memcpy(&seed, &pattern, sizeof seed);
    Reseed(seed);
    if (GeneratorState() != state) throw SoakFailure{"Reseed does not set bits 8 to 23 and keep bits 0 to 7"};
}

// The eight mazes a game builds when its generator starts from the state,
// and the state after each; the generator is given back as it was.
struct GameMazes {
    std::vector<BuiltLevel> levels;
    std::array<uint32_t, kLevelCount> stateAfter{};
};

GameMazes RebuildGame(uint32_t startState) {
    const uint32_t saved = GeneratorState();
    SetGeneratorState(startState);
    GameMazes game;
    const LevelTable table = MakeLevelTable(ScaleFactorFor(2));
    for (int16_t level = 1; level <= kLevelCount; ++level) {
        BuiltLevel built{FormLevelSize(table, level), MazeGrid{}};
        BuildMaze(built.grid, built.size.columnCount, built.size.rowCount, built.size.entranceRow);
        game.stateAfter[size_t(level - 1)] = GeneratorState();
        game.levels.push_back(std::move(built));
    }
    SetGeneratorState(saved);
    return game;
}

CellPixelSize CellPixels(const MazeGrid& grid) {
    return CellPixelSize{static_cast<float>(kPlayfieldWidth) / static_cast<float>(grid.columnCount),
                         static_cast<float>(kPlayfieldHeight) / static_cast<float>(grid.rowCount)};
}

// The first step of the shortest way from (x, y) out through the exit, as
// a scan code.
uint8_t StepTowardsExit(const MazeGrid& grid, int entranceRow, int x, int y) {
    constexpr int dx[4] = {1, 0, -1, 0};
    constexpr int dy[4] = {0, 1, 0, -1};
    const int rows = grid.rowCount + 2;
    std::vector<int> firstStep(size_t((grid.columnCount + 2) * rows), -1);
    std::deque<std::array<int, 2>> open;
    firstStep[size_t(x * rows + y)] = 4;
    open.push_back({x, y});
    while (!open.empty()) {
        const auto [cx, cy] = open.front();
        open.pop_front();
        const int first = firstStep[size_t(cx * rows + cy)];
        if (cx == grid.columnCount + 1 && cy == entranceRow) return game_test::kStepScans[first];
        if (cx > grid.columnCount) continue;
        for (int d = 0; d < 4; ++d) {
            const int nx = cx + dx[d];
            const int ny = cy + dy[d];
            if (!game_test::StepOpen(grid, cx, cy, d) || firstStep[size_t(nx * rows + ny)] != -1) continue;
            firstStep[size_t(nx * rows + ny)] = first == 4 ? d : first;
            open.push_back({nx, ny});
        }
    }
    return game_test::kStepScans[0];
}

// The number in text cells (row, column) onwards, -1 when they show none.
int ShownNumber(int row, int column, int count) {
    const std::string text = game_test::ReadText(row, column, count);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return -1;
    int value = 0;
    for (size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

enum class Mode {
    kStarting,   // before the first poll of a program
    kTitle,      // the title screen waits for a key
    kPage,       // a text page waits for Esc
    kLevel,      // a player run: the marker in the maze
    kLevelDone,  // the marker went out through the exit
    kTally,      // the final tally waits for Esc
};

struct SoakCounts {
    int programs = 0;
    int games = 0;
    int finished = 0;
    int abandoned = 0;
    int pages = 0;
    int64_t moves = 0;
    int64_t keysPushed = 0;
    int64_t keysLost = 0;  // pushed into a full type-ahead queue
    int bursts = 0;
};

// Watches the program at every poll and types its keys.
class Soak {
public:
    Soak(uint64_t seed, int games) : random_(seed), targetGames_(games) {}

    const SoakCounts& Counts() const { return counts_; }

    void StartProgram() {
        ++counts_.programs;
        mode_ = Mode::kStarting;
        lastState_ = kStateAtProgramStart;
    }

    Mode CurrentMode() const { return mode_; }

    void OnPoll() {
        Observe();
        TypeKeys();
    }

private:
    // ---- observing

    [[noreturn]] void Fail(const std::string& what) const {
        std::ostringstream message;
        message << "game " << counts_.games << ", level " << level_ << ", at " << HeadlessNowMicros()
                << " us: " << what;
        throw SoakFailure{message.str()};
    }

    void Observe() {
        const uint32_t state = GeneratorState();
        const TextCursor cursor = CursorPosition();
        if (state != lastState_) {
            NewMaze(state);
            return;
        }
        if (SameCursor(cursor, kTitleCursor) && mode_ != Mode::kTitle) {
            // Back on the title screen: at program start, after a page, after
            // the tally's Esc, or after Esc in a maze.
            if (mode_ == Mode::kStarting && state != kStateAtProgramStart) Fail("program start state");
            if (mode_ == Mode::kLevelDone) Fail("the game ended between two levels");
            if (mode_ == Mode::kLevel) ++counts_.abandoned;
            mode_ = Mode::kTitle;
            return;
        }
        switch (mode_) {
            case Mode::kTitle:
                if (!SameCursor(cursor, kTitleCursor)) {
                    ++counts_.pages;
                    mode_ = Mode::kPage;
                }
                break;
            case Mode::kLevel:
                FollowMarker();
                break;
            case Mode::kLevelDone:
                if (level_ == kLevelCount && SameCursor(cursor, kTallyCursor)) CheckTally();
                break;
            default:
                break;
        }
    }

    // A maze was built since the last poll: the next level, or level 1 of a
    // new game.
    void NewMaze(uint32_t state) {
        if (mode_ == Mode::kTitle) {
            ++counts_.games;
            gamePolls_ = 0;
            level_ = 1;
            const uint32_t expectedStart = kReseedMiddle | (lastState_ & 0xFF);
            game_ = RebuildGame(expectedStart);
        } else if (mode_ == Mode::kLevelDone && level_ < kLevelCount) {
            ++level_;
        } else {
            Fail("a maze was built outside the level sequence of a game");
        }
        if (state != game_.stateAfter[size_t(level_ - 1)]) {
            Fail(
                "the generator's state after the maze is not that of the maze rebuilt from the carried "
                "state");
        }
        lastState_ = state;
        mode_ = Mode::kLevel;
        const BuiltLevel& built = game_.levels[size_t(level_ - 1)];
        FindCentres();
        markerX_ = 1;
        markerY_ = built.size.entranceRow;
        levelKeys_ = 0;
        // The run read its start time just before this poll.
        levelStartMicros_ = HeadlessNowMicros() - pollStep_;
        lastLevelPollMicros_ = HeadlessNowMicros();
        if (FindMarker() != std::array<int, 3>{1, markerX_, markerY_})
            Fail("the marker is not in the start cell");
    }

    // {number of solid discs, column, row of the last one found}: a cell
    // whose centre has the level's colour holds the disc; a cell the marker
    // has left keeps only a ring and is background at its centre.
    std::array<int, 3> FindMarker() const {
        const uint8_t* pixels = ScreenPixels();
        std::array<int, 3> found{0, 0, 0};
        for (const CellCentre& cell : centres_) {
            if (pixels[cell.pixel] == kLevelColours[level_]) found = {found[0] + 1, cell.x, cell.y};
        }
        return found;
    }

    // The centre pixels of the level's cells, column by column.
    void FindCentres() {
        const MazeGrid& grid = game_.levels[size_t(level_ - 1)].grid;
        const CellPixelSize cellPixels = CellPixels(grid);
        centres_.clear();
        for (int16_t x = 1; x <= grid.columnCount; ++x) {
            for (int16_t y = 1; y <= grid.rowCount; ++y) {
                const Point centre = MarkerCentre(x, y, cellPixels);
                centres_.push_back({size_t(centre.y) * kScreenWidth + size_t(centre.x), x, y});
            }
        }
    }

    void FollowMarker() {
        const BuiltLevel& built = game_.levels[size_t(level_ - 1)];
        const MazeGrid& grid = built.grid;
        const auto [discs, x, y] = FindMarker();
        if (discs > 1) Fail(std::to_string(discs) + " discs in the maze");
        if (discs == 0) {
            // Gone: only a step out through the exit takes the marker away.
            if (markerX_ != grid.columnCount || markerY_ != built.size.entranceRow ||
                grid.EastOpen(markerX_, markerY_) == 0) {
                Fail("the marker vanished from cell (" + std::to_string(markerX_) + ", " +
                     std::to_string(markerY_) + ")");
            }
            ++counts_.moves;
            mode_ = Mode::kLevelDone;
            CheckLevelTime();
            return;
        }
        if (x != markerX_ || y != markerY_) {
            const int dx = x - markerX_;
            const int dy = y - markerY_;
            int direction = -1;
            if (dx == 1 && dy == 0) direction = 0;
            if (dx == 0 && dy == 1) direction = 1;
            if (dx == -1 && dy == 0) direction = 2;
            if (dx == 0 && dy == -1) direction = 3;
            if (direction < 0 || !game_test::StepOpen(grid, markerX_, markerY_, direction)) {
                Fail("the marker went from (" + std::to_string(markerX_) + ", " + std::to_string(markerY_) +
                     ") to (" + std::to_string(x) + ", " + std::to_string(y) + ") without an open passage");
            }
            markerX_ = x;
            markerY_ = y;
            ++counts_.moves;
        }
        lastLevelPollMicros_ = HeadlessNowMicros();
    }

    // After the tune the level's box shows its time: the seconds from the
    // run's start to the step through the exit, which came right after the
    // last poll that saw the marker in the maze.
    void CheckLevelTime() {
        const int shown = ShownNumber(kClockRow, ClockColumn(level_), 4);
        if (shown < 0)
            Fail("no level time in the box: '" + game_test::ReadText(kClockRow, ClockColumn(level_), 4) +
                 "'");
        const double played = double(lastLevelPollMicros_ - levelStartMicros_) / kSecond;
        if (shown < played - 1.0 || shown > played + 1.0) {
            Fail("level time " + std::to_string(shown) + " s shown, " + std::to_string(played) + " s played");
        }
        const double sinceExit = double(HeadlessNowMicros() - lastLevelPollMicros_) / kSecond;
        if (sinceExit < kLevelEndSeconds - 0.01) Fail("the next poll came before the tune had ended");
        levelTimes_[size_t(level_ - 1)] = shown;
    }

    void CheckTally() {
        int sum = 0;
        for (int16_t n = 1; n <= kLevelCount; ++n) {
            const int shown = ShownNumber(kClockRow, ClockColumn(n), 4);
            if (shown != levelTimes_[size_t(n - 1)]) Fail("box " + std::to_string(n) + " changed its time");
            sum += shown;
        }
        // " Benötigte Gesamtzeit: " is 23 characters from column 22.
        const int total = ShownNumber(13, 45, 5);
        if (total != sum)
            Fail("the tally shows " + std::to_string(total) + ", the boxes add up to " + std::to_string(sum));
        ++counts_.finished;
        mode_ = Mode::kTally;
    }

    // ---- typing

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

    void Push(const std::string& key) {
        ++counts_.keysPushed;
        if (!KeyboardPush(key)) ++counts_.keysLost;
    }

    std::string AnyKey() {
        static const std::vector<std::string> kOthers = [] {
            std::vector<std::string> keys = {PcCharacterKey(kPcEnter),
                                             PcCharacterKey(kPcEscape),
                                             " ",
                                             ";",
                                             PcCharacterKey(kPcTab),
                                             PcCharacterKey(kPcBackspace),
                                             "0",
                                             "9",
                                             "@",
                                             "\x81"};
            for (int f = 0; f < 10; ++f) keys.push_back(ExtendedKey(kPcFunctionKeys[f].normal));  // F1..F10
            for (PcCursorKey key :
                 {PcCursorKey::kHome, PcCursorKey::kEnd, PcCursorKey::kInsert, PcCursorKey::kDelete})
                keys.push_back(ExtendedKey(PcCursorScanCodes(key).normal));
            keys.push_back(ExtendedKey(PcLetterScanCode('A')));       // Alt+A
            keys.push_back(ExtendedKey(kPcFunctionKeys[10].normal));  // F11
            keys.push_back(ExtendedKey(kPcFunctionKeys[11].normal));  // F12
            return keys;
        }();
        const int kind = Below(10);
        if (kind < 6) {
            constexpr uint8_t kArrows[4] = {kPcScanUp, kPcScanLeft, kPcScanRight, kPcScanDown};
            return ExtendedKey(kArrows[Below(4)]);
        }
        if (kind < 8)
            return std::string(1, static_cast<char>(Chance(0.5) ? 'a' + Below(26) : 'A' + Below(26)));
        return kOthers[size_t(Below(int(kOthers.size())))];
    }

    void TypeKeys() {
        if (++gamePolls_ > kMaxPollsPerGame) Fail("the game did not end within its polls");
        if (Chance(0.002)) {
            // A burst longer than the type-ahead queue: the rest is lost.
            ++counts_.bursts;
            const int length = 16 + Below(25);
            for (int i = 0; i < length; ++i) Push(AnyKey());
            return;
        }
        if (KeyboardPending() > 0 || !Chance(keyChance_)) return;
        switch (mode_) {
            case Mode::kTitle:
                if (counts_.games >= targetGames_) {
                    Push(PcCharacterKey(kPcEscape));
                } else if (Chance(0.8)) {
                    Push(PcCharacterKey(kPcEnter));
                    keyChance_ = 0.05 + 0.95 * std::uniform_real_distribution<double>(0, 1)(random_);
                } else if (Chance(0.5)) {
                    Push(ExtendedKey(Chance(0.5) ? kPcScanF1 : kPcScanF2));  // a page
                } else if (Chance(0.1)) {
                    Push(PcCharacterKey(kPcEscape));  // the program ends; the next one starts
                } else {
                    Push(AnyKey());
                }
                break;
            case Mode::kLevel: {
                ++levelKeys_;
                if (levelKeys_ > kMaxKeysPerLevel) Fail("the level did not end within its keys");
                const BuiltLevel& built = game_.levels[size_t(level_ - 1)];
                // The longer a level lasts, the harder the walk is steered.
                const double steer = levelKeys_ < 400 ? 0.55 : 0.9;
                if (Chance(0.0004)) {
                    Push(PcCharacterKey(kPcEscape));
                } else if (Chance(steer)) {
                    Push(
                        ExtendedKey(StepTowardsExit(built.grid, built.size.entranceRow, markerX_, markerY_)));
                } else {
                    const std::string key = AnyKey();
                    if (key != PcCharacterKey(kPcEscape)) Push(key);
                }
                break;
            }
            case Mode::kPage:
            case Mode::kTally:
                Push(Chance(0.3) ? PcCharacterKey(kPcEscape) : AnyKey());
                break;
            default:
                if (Chance(0.3)) Push(AnyKey());
                break;
        }
    }

    struct CellCentre {
        size_t pixel;  // index into the screen's pixels
        int x;
        int y;
    };

    std::mt19937_64 random_;
    int targetGames_;
    std::vector<CellCentre> centres_;
    SoakCounts counts_;
    Mode mode_ = Mode::kStarting;
    uint32_t lastState_ = kStateAtProgramStart;
    GameMazes game_;
    int16_t level_ = 0;
    int markerX_ = 0;
    int markerY_ = 0;
    int levelKeys_ = 0;
    int64_t gamePolls_ = 0;
    int64_t pollStep_ = 1000;
    int64_t levelStartMicros_ = 0;
    int64_t lastLevelPollMicros_ = 0;
    std::array<int, kLevelCount> levelTimes_{};
    double keyChance_ = 1.0;

public:
    void SetPollStep(int64_t micros) {
        pollStep_ = micros;
        HeadlessSetPollStep(micros);
    }
};

// Two short pages in a data directory, as an installed game has them;
// removed with the test.
struct PageTree {
    fs::path root = fs::temp_directory_path() / ("zirk-soak-" + std::to_string(getpid()));

    PageTree() {
        fs::create_directories(root / "share" / "zirk");
        std::ofstream(root / "share" / "zirk" / "hilfe.dat", std::ios::binary) << "Hilfe\r\nzweite Zeile\r\n";
        std::ofstream(root / "share" / "zirk" / "info.dat", std::ios::binary) << "Info\r\n";
    }
    ~PageTree() { fs::remove_all(root); }
    PageTree(const PageTree&) = delete;
    PageTree& operator=(const PageTree&) = delete;
};

TEST(SoakTest, RandomKeyStreamsThroughManyGames) {
    const int games = static_cast<int>(EnvironmentNumber("ZIRK_SOAK_GAMES", kDefaultGames));
    const uint64_t seed = static_cast<uint64_t>(EnvironmentNumber("ZIRK_SOAK_SEED", kDefaultSeed));
    const PageTree pages;
    Soak soak(seed, games);
    std::mt19937 clockRandom(static_cast<uint32_t>(seed));

    while (soak.Counts().games < games) {
        // Given a fresh program at a random time of day (the second one just
        // before midnight, so that levels run across it),
        const int program = soak.Counts().programs;
        const int32_t startCentiseconds =
            program == 1 ? 8640000 - 3000 : std::uniform_int_distribution<int32_t>(0, 8639999)(clockRandom);
        HeadlessReset(startCentiseconds);
        HeadlessSetPageDirectories({"", (pages.root / "share" / "zirk").string() + "/"});
        HeadlessSetTimeLimit(int64_t(400) * 86400 * kSecond);
        soak.StartProgram();
        // Poll steps of 0.1 to 20 ms give level times from 0 to tens of
        // seconds.
        constexpr int64_t kSteps[] = {1000, 100, 5000, 1000, 20000};
        soak.SetPollStep(kSteps[program % 5]);
        HeadlessOnPoll([&soak] { soak.OnPoll(); });

        // when it runs on random keys, then every check of the observer holds
        // and the program ends through Esc on the title screen with status 0.
        int status = -1;
        try {
            status = HeadlessRunProgram([] { TitleMenu(); });
        } catch (const SoakFailure& failure) {
            HeadlessOnPoll(nullptr);
            FAIL() << failure.message << " (ZIRK_SOAK_SEED=" << seed << ")";
        }
        HeadlessOnPoll(nullptr);
        ASSERT_EQ(status, 0) << "program " << program << " (ZIRK_SOAK_SEED=" << seed << ")";
        ASSERT_EQ(soak.CurrentMode(), Mode::kTitle) << "the program ended away from the title screen";
    }

    const SoakCounts& counts = soak.Counts();
    std::printf(
        "soak: %d games (%d finished, %d abandoned) in %d programs, %d pages, %lld moves, "
        "%lld keys of which %lld lost in %d bursts\n",
        counts.games, counts.finished, counts.abandoned, counts.programs, counts.pages,
        static_cast<long long>(counts.moves), static_cast<long long>(counts.keysPushed),
        static_cast<long long>(counts.keysLost), counts.bursts);
    // The streams must reach every part: finished and abandoned games, pages,
    // lost keys, and more than one program.
    EXPECT_GT(counts.finished, 0);
    EXPECT_GT(counts.abandoned, 0);
    if (games >= 200) {
        EXPECT_GT(counts.pages, 0);
        EXPECT_GT(counts.keysLost, 0);
        EXPECT_GT(counts.programs, 1);
    }
}

}  // namespace
