// SPDX-License-Identifier: GPL-2.0-or-later
// Whole games recorded on the headless host and played back: the same
// pictures at the level starts and the tally, the same sound, the same
// tally, whatever the pace of the host that plays them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game_test_support.h"
#include "headless/headless_host.h"
#include "host_common/replay_format.h"
#include "services/machine.h"
#include "services/pc_keys.h"

namespace {

constexpr int64_t kMillisecond = 1000;
constexpr int64_t kSecond = 1000000;
// A finished level's click and tune, rounded up.
constexpr int64_t kLevelEndMicros = 1117 * kMillisecond;

// The eight levels solved, 30 ms between moves, with a blocked arrow and an
// ignored key in each. Each level's exit is pressed `exitOffset` after a
// whole second from the level's start; after level 2, Esc and level 3's
// first move go in during the tune (the Esc is dropped).
std::vector<ScriptedKey> GameKeys(int64_t exitOffset) {
    HeadlessReset();
    const std::vector<game_test::BuiltLevel> levels = game_test::BuildGameMazes();
    std::vector<ScriptedKey> keys;
    int64_t levelStart = 0;
    bool firstQueued = false;
    for (size_t n = 0; n < levels.size(); ++n) {
        const std::vector<uint8_t> path = game_test::SolveMaze(levels[n].grid, levels[n].size.entranceRow);
        int64_t t = levelStart + 300 * kMillisecond;
        keys.push_back({t, "a"});
        for (size_t i = firstQueued ? 1 : 0; i + 1 < path.size(); ++i)
            keys.push_back({t += 30 * kMillisecond, ExtendedKey(path[i])});
        const int64_t exit = levelStart + ((t - levelStart) / kSecond + 1) * kSecond + exitOffset;
        keys.push_back({exit, ExtendedKey(path.back())});
        firstQueued = n == 1;
        if (firstQueued) {
            const std::vector<uint8_t> next =
                game_test::SolveMaze(levels[2].grid, levels[2].size.entranceRow);
            keys.push_back({exit + 500 * kMillisecond, PcCharacterKey(kPcEscape)});
            keys.push_back({exit + 600 * kMillisecond, ExtendedKey(next[0])});
        }
        levelStart = exit + kLevelEndMicros;
    }
    return keys;
}

struct PlayedGame {
    int status = -1;
    std::vector<std::string> pictures;  // at each level's start and at the tally
    std::vector<std::pair<int32_t, int32_t>> sounds;
    std::vector<int64_t> soundStarts;
    std::string tally;
    std::vector<std::string> reported;
};

// Plays one game from the title's Enter; the tally is left by Esc a while
// after the last key.
PlayedGame Play(int32_t startOfDay, int64_t pollStep, const std::vector<ScriptedKey>& keys,
                const Replay* replay = nullptr) {
    HeadlessReset(startOfDay);
    HeadlessSetTimeLimit(900 * kSecond);
    HeadlessSetPollStep(pollStep);
    if (replay != nullptr) HeadlessPlayReplay(*replay);
    HeadlessScriptKeys(keys);
    const int64_t last = keys.empty() ? 0 : keys.back().atMicros;
    HeadlessScriptKeys({{last + 300 * kSecond, PcCharacterKey(kPcEscape)}});
    PlayedGame game;
    HeadlessOnGameCheckpoint([&] {
        game.pictures.emplace_back(reinterpret_cast<const char*>(ScreenPixels()),
                                   size_t(kScreenWidth * kScreenHeight));
    });
    game.status = HeadlessRunProgram([] {
        int16_t difficulty = 2;
        PlayGame(difficulty);
        EndProgram(0);
    });
    for (const RecordedTone& tone : HeadlessTones()) {
        game.sounds.push_back({tone.divisor, tone.units});
        game.soundStarts.push_back(tone.startUnits);
    }
    game.tally = game_test::ReadText(13, 22, 38);
    game.reported = HeadlessReportedLines();
    return game;
}

TEST(Replay, WholeGamePlaysBackToTheSamePicturesSoundAndTally) {
    for (const int64_t exitOffset : {200 * kMillisecond, int64_t(-500), int64_t(500)}) {
        // Given a whole game recorded (in one of them every exit within
        // 1 ms of a second's turnover from the level's start)
        const PlayedGame recorded = Play(12 * 360000 + 37, kMillisecond, GameKeys(exitOffset));
        ASSERT_NE(HeadlessLastReplay(), nullptr) << exitOffset;
        const Replay replay = *HeadlessLastReplay();
        ASSERT_EQ(recorded.pictures.size(), 9u);
        // that fits a link of at most 2,000 characters
        const std::string link = ReplayToLink(replay);
        EXPECT_LE(link.size(), 2000u);
        RecordProperty("text_bytes_" + std::to_string(exitOffset), int(ReplayToText(replay).size()));
        RecordProperty("link_characters_" + std::to_string(exitOffset), int(link.size()));
        RecordProperty("keys_" + std::to_string(exitOffset), int(replay.keys.size()));
        // When it is played back on a host of the same pace, and on hosts
        // polling at other paces and starting at another time of day
        for (const int64_t pollStep : {kMillisecond, 3 * kMillisecond, int64_t(170)}) {
            const PlayedGame played = Play(3 * 360000, pollStep, {}, &replay);
            // Then every checkpoint picture, every sound and the tally
            // are the recorded ones, and the tally is reported as checked
            EXPECT_EQ(played.status, 0);
            EXPECT_TRUE(played.pictures == recorded.pictures) << exitOffset << " " << pollStep;
            EXPECT_EQ(played.sounds, recorded.sounds) << exitOffset << " " << pollStep;
            if (pollStep == kMillisecond) {
                EXPECT_EQ(played.soundStarts, recorded.soundStarts);
            }
            EXPECT_EQ(played.tally, recorded.tally);
            EXPECT_TRUE(HeadlessReplayChecked()) << exitOffset << " " << pollStep;
            ASSERT_FALSE(played.reported.empty());
            EXPECT_EQ(played.reported.back().rfind("replay checked: the tally is ", 0), 0u)
                << played.reported.back();
            // and the game played back records the same replay again
            ASSERT_NE(HeadlessLastReplay(), nullptr);
            EXPECT_EQ(HeadlessLastReplay()->levels.size(), 8u);
            EXPECT_EQ(HeadlessLastReplay()->levelTimes, replay.levelTimes);
            EXPECT_EQ(HeadlessLastReplay()->tallyPolls, replay.tallyPolls);
        }
    }
}

TEST(Replay, GameAcrossMidnightPlaysBackAtAnyTimeOfDay) {
    // Given a game started 20 s before midnight, recorded
    const PlayedGame recorded = Play(8640000 - 2000, kMillisecond, GameKeys(200 * kMillisecond));
    ASSERT_NE(HeadlessLastReplay(), nullptr);
    const Replay replay = *HeadlessLastReplay();
    EXPECT_GT(replay.levels.back().endTime, 2000);
    // When it is played back at noon, from its text, at another pace
    const ReplayReadResult read = ReplayFromText(ReplayToText(replay));
    ASSERT_TRUE(read.ok) << read.error;
    const PlayedGame played = Play(12 * 360000, 2 * kMillisecond, {}, &read.replay);
    // Then it reaches the same tally and checks
    EXPECT_EQ(played.tally, recorded.tally);
    EXPECT_TRUE(played.pictures == recorded.pictures);
    EXPECT_TRUE(HeadlessReplayChecked());
}

TEST(Replay, ChangedReplayIsReportedAsNotChecking) {
    Play(12 * 360000, kMillisecond, GameKeys(200 * kMillisecond));
    ASSERT_NE(HeadlessLastReplay(), nullptr);
    const Replay recorded = *HeadlessLastReplay();
    const std::vector<std::function<void(Replay&)>> changes = {
        // a level's end read a second later
        [](Replay& r) { r.levels[4].endTime += 100; },
        // the tally claims a better time
        [](Replay& r) { r.levelTimes[0] -= 1; },
        // an arrow of level 1 turned to another
        // the game's last keys lost: it waits past the replay's last poll
        [](Replay& r) { r.keys.resize(r.keys.size() - 3); },
        [](Replay& r) {
            for (ReplayKey& key : r.keys)
                if (key.bytes.size() == 2) {
                    key.bytes = ExtendedKey(kPcScanLeft);
                    break;
                }
        },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        Replay changed = recorded;
        changes[i](changed);
        const PlayedGame played = Play(12 * 360000, kMillisecond, {}, &changed);
        EXPECT_EQ(played.status, 0) << i;
        EXPECT_FALSE(HeadlessReplayChecked()) << i;
        ASSERT_FALSE(played.reported.empty()) << i;
        EXPECT_EQ(played.reported.back().rfind("replay does not check", 0), 0u)
            << i << ": " << played.reported.back();
    }
}

}  // namespace
