// SPDX-License-Identifier: GPL-2.0-or-later
// Recording a game as it is played and playing a recorded one back: what
// a host does with the machine's notifications, the same for every host.
//
// A recorder hears every poll's end, every key that went into the queue,
// every clock reading and the level starts; a player gives back the keys at
// the same polls and serves the readings that decide the game (each level's
// first and last, the first after each key) as recorded. Between them the
// player serves the host's own time, held between the recorded ones, so the
// running clock moves at the host's pace and a level's time cannot change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host_common/replay_format.h"

struct ReplayRecorder {
    bool recording = false;
    Replay replay;
    int64_t polls = 0;  // polls completed since the game's start
    int64_t reads = 0;  // clock readings since the game's start
    int32_t lastOfDay = 0;
    int64_t days = 0;  // midnights passed, by the readings
    int64_t lastTime = 0;
    int16_t level = 0;
    bool levelStartPending = false;
    int64_t levelStartRead = 0;
    // Keys whose time is the next reading after the next poll.
    size_t firstUntimed = 0;
    size_t firstUnpolled = 0;
};

// timeOfDay: the clock as the host would serve it now, hundredths since
// midnight.
void RecorderGameStarted(ReplayRecorder& recorder, std::string_view program, int16_t difficulty,
                         uint32_t generatorState, int32_t timeOfDay);
void RecorderPolled(ReplayRecorder& recorder);
void RecorderKeyWentIn(ReplayRecorder& recorder, std::string_view bytes, int32_t timeOfDay);
void RecorderClockRead(ReplayRecorder& recorder, int32_t servedTimeOfDay);
void RecorderLevelStarted(ReplayRecorder& recorder, int16_t level);
// True, with the whole game in `finished`, when a game reached its tally.
bool RecorderTally(ReplayRecorder& recorder, const int32_t* levelTimes, int levelCount, Replay& finished);
void RecorderGameEnded(ReplayRecorder& recorder);

struct ReplayPlayer {
    bool loaded = false;   // a replay waits for its game or plays
    bool playing = false;  // between the game's start and its tally
    bool reachedTally = false;
    Replay replay;
    size_t nextKey = 0;
    int64_t polls = 0;
    int64_t reads = 0;
    bool keyReadPending = false;
    int64_t keyReadTime = 0;
    int16_t level = 0;
    bool levelStartPending = false;
    int64_t levelStartRead = -1;
    int64_t lastServed = 0;
};

// What playback reached at the tally against the recorded tally.
struct ReplayVerdict {
    bool checks = false;
    std::string line;  // for the player: checked, or what differs
};

void PlayerLoad(ReplayPlayer& player, Replay replay);
// The game started: the generator's state to set before its re-seed.
uint32_t PlayerGameStarted(ReplayPlayer& player);
// The keys that go in at this poll, before it ends (they go in at once,
// in order).
std::vector<std::string> PlayerKeysDue(ReplayPlayer& player);
void PlayerPolled(ReplayPlayer& player);
// The reading to serve, hundredths since midnight; hostTime is the host's
// own time since the game's start, in hundredths.
int32_t PlayerClockRead(ReplayPlayer& player, int64_t hostTime);
void PlayerLevelStarted(ReplayPlayer& player, int16_t level);
ReplayVerdict PlayerTally(ReplayPlayer& player, const int32_t* levelTimes, int levelCount);
// The game is over: "" after its tally, else the line that says the
// replay does not check (it was left before the tally).
std::string PlayerGameEnded(ReplayPlayer& player);
// The game has polled past the replay's tally without reaching its own:
// the replay does not check (a key was changed), and nothing more comes.
bool PlayerOverrun(const ReplayPlayer& player);
// The host's time since the game's start (hundredths) that the next poll
// belongs to, spread evenly between the keys around it; a host playing at
// the real pace waits for it. -1 when nothing is left to wait for.
int64_t PlayerPollTime(const ReplayPlayer& player);
