// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/replay_session.h"

#include <algorithm>
#include <utility>

namespace {

// Turns one game's notifications into a replay and drives a later game from one. On the recording
// side, poll and reading counters place keys and level times, and the tally closes the last level
// and hands the replay over. On the playback side the same counters run again, so keys fall due
// and recorded readings are served at matching positions. Both sides ignore game notifications
// outside a running game, and both depend on the host reporting polls, readings and level starts
// in the order they happened.
constexpr int64_t kCentisecondsPerDay = 8640000;

// Hundredths since the game's start from a time of day: a reading below
// the one before has passed midnight.
int64_t SinceStart(const ReplayRecorder& recorder, int32_t timeOfDay, int64_t& days) {
    // Compared with the last clock reading, not the last key. With a start at 8639000, a first
    // reading of 500 gives one day, so 8640000 + 500 - 8639000 = 1500. The day goes back to the
    // caller, since the recorder is const here.
    days = recorder.days + (timeOfDay < recorder.lastOfDay ? 1 : 0);
    const int64_t time = days * kCentisecondsPerDay + timeOfDay - recorder.replay.startOfDay;
    // Times in a replay do not run backwards, even if the clock does within a day.
    return std::max(time, recorder.lastTime);
}

// The level under way has had its last reading.
void CloseLevel(ReplayRecorder& recorder) {
    // Before the first level the number is 0 and there is nothing to close. Level numbers count
    // from 1 and index the list, so they must match the order of the level starts.
    if (recorder.level < 1 || size_t(recorder.level) > recorder.replay.levels.size()) return;
    ReplayLevel& level = recorder.replay.levels[size_t(recorder.level - 1)];
    level.endTime = recorder.lastTime;
    // Reads is already one past the last reading's index. A first reading at index 10 and 15
    // readings in all give 15 - 1 - 10 = 4.
    level.endRead = std::max<int64_t>(0, recorder.reads - 1 - recorder.levelStartRead);
}

std::string TallyWords(const std::vector<int32_t>& times) {
    std::string words;
    int64_t total = 0;
    for (const int32_t seconds : times) {
        // Piece by piece: a string made of "" + a number makes mingw-w64's
        // GCC 12 report a memcpy overlap that cannot happen (-Wrestrict).
        if (!words.empty()) words += ' ';
        words += std::to_string(seconds);
        total += seconds;
    }
    return words + " (" + std::to_string(total) + " s)";
}

}  // namespace

// ---- recording ------------------------------------------------------------

void RecorderGameStarted(ReplayRecorder& recorder, std::string_view program, int16_t difficulty,
                         uint32_t generatorState, int32_t timeOfDay) {
    recorder = ReplayRecorder{};
    recorder.recording = true;
    recorder.replay.program = std::string(program);
    recorder.replay.difficulty = difficulty;
    // Keeps the low 24 bits: 0x12ABCDEF becomes 0xABCDEF.
    recorder.replay.generatorState = generatorState & 0xFFFFFF;
    recorder.replay.startOfDay = timeOfDay;
    recorder.lastOfDay = timeOfDay;
}

void RecorderPolled(ReplayRecorder& recorder) {
    if (!recorder.recording) return;
    ++recorder.polls;
    // Keys queued up to now have had a poll that could deliver them, so the next clock reading
    // sets their time.
    recorder.firstUnpolled = recorder.replay.keys.size();
}

void RecorderKeyWentIn(ReplayRecorder& recorder, std::string_view bytes, int32_t timeOfDay) {
    if (!recorder.recording || !IsReplayKey(bytes)) return;
    // The day is dropped: only a clock reading moves the recorder's day on. The time stored here
    // is provisional until RecorderClockRead replaces it.
    int64_t days = 0;
    const int64_t time = SinceStart(recorder, timeOfDay, days);
    recorder.replay.keys.push_back(ReplayKey{recorder.polls, time, std::string(bytes)});
}

void RecorderClockRead(ReplayRecorder& recorder, int32_t servedTimeOfDay) {
    if (!recorder.recording) return;
    int64_t days = 0;
    const int64_t time = SinceStart(recorder, servedTimeOfDay, days);
    recorder.days = days;
    recorder.lastOfDay = servedTimeOfDay;
    recorder.lastTime = time;
    for (size_t i = recorder.firstUntimed; i < recorder.firstUnpolled; ++i)
        recorder.replay.keys[i].time = time;
    recorder.firstUntimed = recorder.firstUnpolled;
    if (recorder.levelStartPending) {
        recorder.levelStartPending = false;
        // Taken before the count goes up, so it is this reading's index from 0, the same numbering
        // PlayerClockRead uses.
        recorder.levelStartRead = recorder.reads;
        recorder.replay.levels.back().startTime = time;
        recorder.replay.levels.back().endTime = time;
    }
    ++recorder.reads;
}

void RecorderLevelStarted(ReplayRecorder& recorder, int16_t level) {
    if (!recorder.recording) return;
    // Must come before the level number changes, because it writes to the level that number names.
    CloseLevel(recorder);
    recorder.level = level;
    recorder.replay.levels.push_back(ReplayLevel{recorder.lastTime, recorder.lastTime, 0});
    recorder.levelStartPending = true;
}

bool RecorderTally(ReplayRecorder& recorder, const int32_t* levelTimes, int levelCount, Replay& finished) {
    if (!recorder.recording) return false;
    CloseLevel(recorder);
    recorder.recording = false;
    recorder.replay.tallyPolls = recorder.polls;
    recorder.replay.levelTimes.assign(levelTimes, levelTimes + std::max(0, levelCount));
    // A key not yet read keeps the time it went in (the tally reads no clock).
    finished = std::move(recorder.replay);
    // The replay is moved out even when the checks fail, so false can still leave something in
    // finished.
    return ReplayProblem(finished).empty();
}

void RecorderGameEnded(ReplayRecorder& recorder) { recorder.recording = false; }

// ---- playback -------------------------------------------------------------

void PlayerLoad(ReplayPlayer& player, Replay replay) {
    player = ReplayPlayer{};
    player.replay = std::move(replay);
    player.loaded = true;
}

uint32_t PlayerGameStarted(ReplayPlayer& player) {
    // Loading the replay again sets every counter back, so a restarted game plays from the first
    // key.
    const Replay replay = std::move(player.replay);
    PlayerLoad(player, replay);
    player.playing = true;
    return player.replay.generatorState;
}

std::vector<std::string> PlayerKeysDue(ReplayPlayer& player) {
    std::vector<std::string> due;
    if (!player.playing) return due;
    const std::vector<ReplayKey>& keys = player.replay.keys;
    // A key recorded after 5 polls falls due once PlayerPolled has run 5 times, so this must be
    // called before the current poll is counted. When several go in together, the last one's time
    // is kept for the next reading.
    while (player.nextKey < keys.size() && keys[player.nextKey].polls <= player.polls) {
        due.push_back(keys[player.nextKey].bytes);
        player.keyReadPending = true;
        player.keyReadTime = keys[player.nextKey].time;
        ++player.nextKey;
    }
    return due;
}

void PlayerPolled(ReplayPlayer& player) {
    if (player.playing) ++player.polls;
}

int32_t PlayerClockRead(ReplayPlayer& player, int64_t hostTime) {
    const Replay& replay = player.replay;
    int64_t time = 0;
    const ReplayLevel* level = player.level >= 1 && size_t(player.level) <= replay.levels.size()
                                   ? &replay.levels[size_t(player.level - 1)]
                                   : nullptr;
    // Counted in every branch, since the level's last reading is found by its distance from the
    // first.
    const int64_t read = player.reads++;
    // The order of the cases matters: a level's first and last readings win over a key's time,
    // because the level's time is computed from them.
    if (!player.playing) {
        time = std::max(hostTime, player.lastServed);
    } else if (level != nullptr && player.levelStartPending) {
        player.levelStartPending = false;
        player.levelStartRead = read;
        time = level->startTime;
    } else if (level != nullptr && read - player.levelStartRead == level->endRead) {
        time = level->endTime;
    } else if (player.keyReadPending) {
        time = player.keyReadTime;
    } else {
        // Never past the next reading the replay holds.
        int64_t bound = kReplayMaxCentiseconds;
        if (player.nextKey < replay.keys.size()) bound = replay.keys[player.nextKey].time;
        if (level != nullptr && read - player.levelStartRead < level->endRead)
            bound = std::min(bound, level->endTime);
        // With 300 last served and a bound of 500, a host time of 700 serves 500 and one of 200
        // serves 300. The inner min keeps the lower limit from exceeding the upper, which
        // std::clamp requires.
        time = std::clamp(hostTime, std::min(player.lastServed, bound), bound);
    }
    // Dropped whichever case was served: a key's time belongs only to the first reading after it.
    player.keyReadPending = false;
    player.lastServed = std::max(player.lastServed, time);
    // Back to a time of day, wrapping at midnight: a start of 8639000 and a time of 1500 give 500.
    return int32_t((replay.startOfDay + time % kCentisecondsPerDay) % kCentisecondsPerDay);
}

void PlayerLevelStarted(ReplayPlayer& player, int16_t level) {
    if (!player.playing) return;
    player.level = level;
    player.levelStartPending = true;
}

ReplayVerdict PlayerTally(ReplayPlayer& player, const int32_t* levelTimes, int levelCount) {
    ReplayVerdict verdict;
    if (!player.playing) return verdict;
    // Cleared here so that PlayerGameEnded does not report the game as left early.
    player.playing = false;
    player.reachedTally = true;
    const std::vector<int32_t> reached(levelTimes, levelTimes + std::max(0, levelCount));
    // The number of levels must match as well as each time.
    verdict.checks = reached == player.replay.levelTimes;
    verdict.line = verdict.checks ? "replay checked: the tally is " + TallyWords(reached)
                                  : "replay does not check: the tally is " + TallyWords(reached) +
                                        ", the replay says " + TallyWords(player.replay.levelTimes);
    return verdict;
}

std::string PlayerGameEnded(ReplayPlayer& player) {
    // Read before the reset below, which also unloads the replay.
    const bool early = player.playing;
    player = ReplayPlayer{};
    return early ? "replay does not check: the game was left before its tally" : "";
}

bool PlayerOverrun(const ReplayPlayer& player) {
    // Reaching exactly the recorded count is still in step; only one poll more is an overrun.
    return player.playing && player.polls > player.replay.tallyPolls;
}

int64_t PlayerPollTime(const ReplayPlayer& player) {
    const std::vector<ReplayKey>& keys = player.replay.keys;
    if (!player.playing || player.nextKey >= keys.size()) return -1;
    const ReplayKey& next = keys[player.nextKey];
    const int64_t fromPolls = player.nextKey == 0 ? 0 : keys[player.nextKey - 1].polls;
    const int64_t fromTime = player.nextKey == 0 ? 0 : keys[player.nextKey - 1].time;
    // Keys that share a poll leave no span to divide by, so the next key's own time is the answer.
    if (next.polls <= fromPolls || player.polls >= next.polls) return next.time;
    const int64_t into = std::max<int64_t>(0, player.polls - fromPolls);
    // From a key at poll 10, time 100, to one at poll 20, time 300, poll 15 belongs to 100 + 200 *
    // 5 / 10 = 200.
    return fromTime + (next.time - fromTime) * into / (next.polls - fromPolls);
}
