// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's replays: every game recorded, a recorded one played back.
#include "host_sdl/sdl_replay.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "host_common/replay_session.h"
#include "host_sdl/host_options.h"
#include "host_sdl/platform.h"
#include "host_sdl/replay_files.h"
#include "services/host.h"
#include "services/machine.h"
#include "services/machine_host.h"
#include "services/pc_keys.h"

namespace {

// Joins the game's start, level, tally and end notices, its polls and its clock reads to a
// recorder and a player that share one state. During playback the player supplies the keys, the
// clock and the random generator's state, and the host's waits are fitted to the recorded poll
// times. Otherwise the keys that go in and the times the game reads are passed to the recorder,
// and a finished game is written to a file at its tally. A replay has to be loaded before the game
// starts, since the start is where the player's generator state is put in place.
struct ReplayState {
    ReplayRecorder recorder;
    ReplayPlayer player;
    int speed = 1;
    int64_t gameStartMicros = 0;
};

ReplayState replays;

int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The host's time since the game's start in microseconds, at the replay's speed.
int64_t PlayedMicros() { return (SteadyMicros() - replays.gameStartMicros) * replays.speed; }

// Microseconds of the steady clock until the replay's time `hundredths`.
int64_t UntilPlayed(int64_t hundredths) {
    // A negative time stands for no time to wait for.
    if (hundredths < 0) return 0;
    // The gap is in replay time and is divided by the speed to get real time. At speed 2, with
    // 1000000 played, hundredths 300 is 2000000 ahead, which is 1000000 of the steady clock.
    return std::max<int64_t>(0, (hundredths * 10000 - PlayedMicros()) / replays.speed);
}

std::string ReplayDirectory() {
    const HostOptions& options = DesktopHostOptions();
    if (!options.recordDir.empty()) return options.recordDir;
    return PlatformReplayDirectory();
}

void Keep(const Replay& replay) {
    const std::string directory = ReplayDirectory();
    if (directory.empty()) {
        HostReportLine("zirk: replay not kept: no place for it (no home directory); --record-dir names one");
        return;
    }
    const std::tm local = PlatformLocalTime(std::time(nullptr));
    const ReplayWriteResult written =
        WriteReplayFile(directory, ReplayFileName(local, ReplayTotal(replay)), ReplayToText(replay));
    if (!written.error.empty()) {
        HostReportLine("zirk: replay not kept: " + written.error);
        return;
    }
    // Older replays are thinned out only after the new one is written, so a failed write costs
    // none of them.
    KeepNewestReplays(directory, kKeptReplays);
    HostReportLine("zirk: replay kept: " + written.path);
}

}  // namespace

void SdlReplayLoad(Replay replay, int speed) {
    PlayerLoad(replays.player, std::move(replay));
    // At least 1, because UntilPlayed divides by the speed.
    replays.speed = std::max(1, speed);
}

bool SdlReplayPlaying() { return replays.player.loaded; }

int64_t SdlReplayWaitBeforePollMicros() {
    if (!replays.player.playing) return 0;
    return UntilPlayed(PlayerPollTime(replays.player));
}

void SdlReplayPollBegins() {
    // Only keys the type-ahead queue accepts are reported as gone in, the same report the recorder
    // gets for typed keys.
    for (const std::string& key : PlayerKeysDue(replays.player))
        if (KeyboardPush(key)) SdlReplayKeyWentIn(key);
}

void SdlReplayPollEnds() {
    // This poll is counted before the overrun check, which therefore sees the count with this poll
    // in it.
    PlayerPolled(replays.player);
    RecorderPolled(replays.recorder);
    if (PlayerOverrun(replays.player)) {
        HostReportLine(
            "zirk: replay does not check: the game has not reached its tally by the replay's last poll");
        // The player is emptied before the program ends, so whatever still runs on the way out
        // finds no replay loaded or playing.
        replays.player = ReplayPlayer{};
        EndProgram(0);
    }
}

int64_t SdlReplayCapWaitMicros(int64_t waitMicros) {
    if (!replays.player.playing) return waitMicros;
    // The next poll's time: as if this one were counted already.
    ++replays.player.polls;
    const int64_t next = PlayerPollTime(replays.player);
    --replays.player.polls;
    return next < 0 ? waitMicros : std::min(waitMicros, UntilPlayed(next));
}

bool SdlReplayLetsKeyIn(const std::string& bytes) {
    if (!replays.player.playing) return true;
    // Escape is the one key that acts during playback, and it ends the program; other typed keys
    // are refused so that they cannot mix with the recorded ones.
    if (bytes == PcCharacterKey(kPcEscape)) {
        HostReportLine("zirk: replay left before its tally");
        replays.player = ReplayPlayer{};
        EndProgram(0);
    }
    return false;
}

void SdlReplayKeyWentIn(const std::string& bytes) {
    RecorderKeyWentIn(replays.recorder, bytes, SdlHostTimeOfDay());
}

int32_t SdlReplayClockRead(int32_t timeOfDay) {
    // The player's time replaces the real one before the recorder sees it, so the recorder is
    // given the same value the game gets.
    if (replays.player.playing) timeOfDay = PlayerClockRead(replays.player, PlayedMicros() / 10000);
    RecorderClockRead(replays.recorder, timeOfDay);
    return timeOfDay;
}

void HostGameStarted(int16_t difficulty) {
    // Set for recorded and played games alike, and before anything else, as PlayedMicros counts
    // from here.
    replays.gameStartMicros = SteadyMicros();
    if (replays.player.loaded) {
        SetRandomGeneratorState(PlayerGameStarted(replays.player));
        return;
    }
    // A game played back is not kept again; --no-record keeps none.
    if (DesktopHostOptions().noRecord) return;
    RecorderGameStarted(replays.recorder, ReplayProgramVersion(), difficulty, GeneratorState(),
                        SdlHostTimeOfDay());
}

void HostLevelStarted(int16_t level) {
    RecorderLevelStarted(replays.recorder, level);
    PlayerLevelStarted(replays.player, level);
}

void HostGameTally(const int32_t* levelTimes, int levelCount) {
    Replay finished;
    // A replay is kept only when the recorder hands over a finished one; playback is judged
    // separately, from the same level times.
    if (RecorderTally(replays.recorder, levelTimes, levelCount, finished)) Keep(finished);
    if (replays.player.playing) {
        const ReplayVerdict verdict = PlayerTally(replays.player, levelTimes, levelCount);
        HostReportLine("zirk: " + verdict.line);
    }
}

void HostGameEnded() {
    RecorderGameEnded(replays.recorder);
    const std::string early = PlayerGameEnded(replays.player);
    // An empty line means the player has nothing to report about the game's end.
    if (!early.empty()) HostReportLine("zirk: " + early);
}
