// SPDX-License-Identifier: GPL-2.0-or-later
// A replay: one finished game, from the Enter that starts it to its tally,
// as what went into the machine (the generator's state, the keys and the
// clock readings that decide the game) and the tally it reached. A short
// text form for files and a URL-safe form of the same for links; both
// readers are strict and say in one line what is wrong and where.
// Plain C++ for every host. The format is described in docs/replay.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kReplayFormatVersion = 1;
constexpr int kReplayLevelCount = 8;
// Bounds the readers hold a replay to: far beyond any game played, small
// enough that no sum of them overflows.
constexpr int64_t kReplayMaxCentiseconds = int64_t(1) << 36;  // about 21 years
constexpr int64_t kReplayMaxPolls = int64_t(1) << 40;
constexpr int64_t kReplayMaxReads = int64_t(1) << 40;
constexpr size_t kReplayMaxKeys = 1000000;
constexpr size_t kReplayMaxTextBytes = 64u << 20;

// One key as it went into the keyboard's queue.
struct ReplayKey {
    // Polls of the keyboard in the game before it went in: the next poll
    // can deliver it.
    int64_t polls;
    // Hundredths of a second since the game's start, as the game's next
    // clock reading after it went in served them.
    int64_t time;
    std::string bytes;  // one character, or NUL and a scan code
};

// The two clock readings a level's time follows from.
struct ReplayLevel {
    int64_t startTime;  // hundredths since the game's start, at the level's first reading
    int64_t endTime;    // at its last reading, after the exit's click
    int64_t endRead;    // readings after the first, to the last
};

struct Replay {
    std::string program;  // the version of the program that recorded it
    int16_t difficulty = 2;
    uint32_t generatorState = 0;  // 24 bits, before the game's re-seed
    int32_t startOfDay = 0;       // the clock at the game's start, in hundredths since midnight
    std::vector<ReplayLevel> levels;
    std::vector<ReplayKey> keys;
    int64_t tallyPolls = 0;           // polls completed when the tally showed
    std::vector<int32_t> levelTimes;  // the tally's eight times, in seconds
};

// The version of this program, as a replay names it.
const char* ReplayProgramVersion();

// The tally's total.
int64_t ReplayTotal(const Replay& replay);

// What a reader found: the replay, or one line saying what is wrong and
// where.
struct ReplayReadResult {
    bool ok = false;
    Replay replay;
    std::string error;
};

// The checks both readers make of a replay they have read, and a writer
// may make before writing: "" when it is sound.
std::string ReplayProblem(const Replay& replay);

std::string ReplayToText(const Replay& replay);
ReplayReadResult ReplayFromText(std::string_view text);

// URL-safe characters (A-Z a-z 0-9 - _), nothing else.
std::string ReplayToLink(const Replay& replay);
ReplayReadResult ReplayFromLink(std::string_view link);

// A key as a word of the text form ("1b", "00:48") and back; false for
// bytes that are no key.
std::string ReplayKeyWord(std::string_view bytes);
bool IsReplayKey(std::string_view bytes);
