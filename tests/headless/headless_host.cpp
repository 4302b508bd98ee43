// SPDX-License-Identifier: GPL-2.0-or-later
#include "headless/headless_host.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "host_common/png_writer.h"
#include "host_common/replay_session.h"
#include "services/host.h"
#include "services/machine.h"
#include "services/machine_host.h"
#include "services/pc_keys.h"
#include "services/time_of_day.h"
#include "shell/text_pages.h"

namespace {

// Each poll costs this much virtual time.
constexpr int64_t kDefaultPollStepMicros = 1000;
// Four hours come to 14400000000 microseconds, more than 32 bits hold, so the product has to start
// from a 64-bit factor.
constexpr int64_t kDefaultTimeLimitMicros = 4LL * 3600 * 1000000;

// Everything a run changes in the host sits in this one value, so that HeadlessReset can drop it
// all by assigning a fresh one.
struct HeadlessState {
    int64_t nowMicros = 0;
    int64_t startOfDayMicros = 0;
    int64_t pollStepMicros = kDefaultPollStepMicros;
    int64_t timeLimitMicros = kDefaultTimeLimitMicros;
    int64_t pollCount = 0;
    int64_t soundFramesPlayed = 0;  // virtual audio stream position
    bool displayOpen = false;
    // The working directory alone, unless a test names others.
    std::vector<std::string> pageDirectories{""};
    std::vector<ScriptedKey> keys;
    // Index of the first key not yet due. Keys go in by list order, not sorted by time, so an
    // early key listed behind a later one waits for it.
    size_t nextKey = 0;
    std::vector<RecordedTone> tones;
    std::vector<std::string> reportedLines;
    std::function<void()> pollHook;
    int64_t keepAliveCount = 0;
    std::function<void()> keepAliveHook;
    ReplayRecorder recorder;
    bool haveReplay = false;
    Replay lastReplay;
    ReplayPlayer player;
    bool replayChecked = false;
    int64_t gameStartMicros = 0;
    std::function<void()> checkpointHook;
};

HeadlessState host;

// The tone player follows the virtual clock.
void AdvanceSoundToNow() {
    // Taken from the absolute time, not from the last step, so the fraction of a frame rounded off
    // here never adds up over many polls.
    const int64_t due = host.nowMicros * kSampleRate / 1000000;
    if (due > host.soundFramesPlayed) {
        // Step entry by entry, so each start is recorded at its own time.
        while (host.soundFramesPlayed < due) {
            const int64_t toChange = SoundFramesToNextChange();
            // With no change ahead the rest goes in one step. That also keeps the step above zero,
            // without which the loop would not end.
            const int64_t step = (toChange <= 0) ? due - host.soundFramesPlayed
                                                 : std::min(toChange, due - host.soundFramesPlayed);
            SoundAdvance(step);
            host.soundFramesPlayed += step;
        }
    }
}

void Advance(int64_t micros) {
    host.nowMicros += micros;
    // Ends a program that waits for a key nobody scripted. The clock already stands past the limit
    // when this is thrown, while the sound has not followed it.
    if (host.nowMicros > host.timeLimitMicros) throw VirtualTimeLimitReached{host.nowMicros};
    AdvanceSoundToNow();
}

int32_t TimeOfDayNow() {
    return TimeOfDayCentiseconds(TimeOfDayStart{host.startOfDayMicros, 0}, host.nowMicros);
}

void PushKey(const std::string& bytes) {
    // Only a key the keyboard took is recorded, with the time of day at which it went in.
    if (KeyboardPush(bytes)) RecorderKeyWentIn(host.recorder, bytes, TimeOfDayNow());
}

void DeliverDueKeys() {
    while (host.nextKey < host.keys.size() && host.keys[host.nextKey].atMicros <= host.nowMicros) {
        // A game played back hears only its own keys.
        if (!host.player.playing) PushKey(host.keys[host.nextKey].bytes);
        // Moves on even when the key was held back, so keys that fall due during a playback are
        // lost and do not turn up after it.
        ++host.nextKey;
    }
}

// Frames of the audio stream as sound units, for the tone log.
int64_t FramesToUnits(int64_t frames) {
    // units = frames * 1193180 * 22 / (48000 * 65536), to the nearest unit
    const int64_t numerator = frames * kSpeakerClockHz * 22;
    const int64_t denominator = int64_t(kSampleRate) * 65536;
    // Half the denominator added first makes the division round to the nearest: 100 frames are
    // about 0.83 units and give 1, not 0.
    return (numerator + denominator / 2) / denominator;
}

}  // namespace

// ---- the host interface ---------------------------------------------------

bool HostOpenDisplay() {
    host.displayOpen = true;
    return true;
}

// The order matters: time moves first, then the keys due by it go in, and only then do player and
// recorder count the poll, so a key is recorded ahead of the poll that delivered it.
void HostPoll() {
    ++host.pollCount;
    Advance(host.pollStepMicros);
    DeliverDueKeys();
    for (const std::string& key : PlayerKeysDue(host.player)) PushKey(key);
    PlayerPolled(host.player);
    RecorderPolled(host.recorder);
    if (PlayerOverrun(host.player)) {
        HostReportLine("replay does not check: the game has not reached its tally by the replay's last poll");
        // Cleared before EndProgram, which leaves by an exception, so nothing after that call
        // would run.
        host.player = ReplayPlayer{};
        host.replayChecked = false;
        EndProgram(0);
    }
    TakePictureChanged();
    // Runs last and so sees the keys already delivered. A poll step set in the hook counts from
    // the next poll.
    if (host.pollHook) host.pollHook();
}

void HostKeepAlive() {
    ++host.keepAliveCount;
    if (host.keepAliveHook) host.keepAliveHook();
}

void HostWaitForSound() {
    // Jump to the end of what is playing now; keys due meanwhile are queued.
    int64_t frames = SoundFramesToNextChange();
    // With nothing playing the wait still takes one frame, so a caller that loops on it moves the
    // clock.
    if (frames <= 0) frames = 1;
    // Rounded up so that the clock really reaches the change. At 48000 frames a second one frame
    // is 20.8 microseconds: 21 gives one whole frame in AdvanceSoundToNow, 20 would give none.
    const int64_t micros = (frames * 1000000 + kSampleRate - 1) / kSampleRate;
    Advance(micros);
    DeliverDueKeys();
}

// The virtual clock starts at 0 with the day's start time, as a real host
// pairs its one local reading with its steady clock.
int32_t HostTimeOfDayCentiseconds() {
    int32_t timeOfDay = TimeOfDayNow();
    // A playback gets its clock from the replay, looked up by the hundredths of a second since the
    // game started. The recorder below then notes the reading served, not the host's own.
    if (host.player.playing)
        timeOfDay = PlayerClockRead(host.player, (host.nowMicros - host.gameStartMicros) / 10000);
    RecorderClockRead(host.recorder, timeOfDay);
    return timeOfDay;
}

void HostGameStarted(int16_t difficulty) {
    host.gameStartMicros = host.nowMicros;
    if (host.player.loaded) {
        // The generator must be set before the recorder starts below, since that stores
        // GeneratorState() as the state the game began from.
        SetRandomGeneratorState(PlayerGameStarted(host.player));
        host.replayChecked = false;
    }
    // A game played back is recorded again, from what it was served.
    RecorderGameStarted(host.recorder, ReplayProgramVersion(), difficulty, GeneratorState(),
                        host.player.playing ? host.player.replay.startOfDay : TimeOfDayNow());
}

void HostLevelStarted(int16_t level) {
    RecorderLevelStarted(host.recorder, level);
    PlayerLevelStarted(host.player, level);
    if (host.checkpointHook) host.checkpointHook();
}

void HostGameTally(const int32_t* levelTimes, int levelCount) {
    Replay finished;
    if (RecorderTally(host.recorder, levelTimes, levelCount, finished)) {
        // Replaced only when the recorder hands over a finished game; otherwise the replay of an
        // earlier game stays available.
        host.lastReplay = std::move(finished);
        host.haveReplay = true;
    }
    if (host.player.playing) {
        const ReplayVerdict verdict = PlayerTally(host.player, levelTimes, levelCount);
        host.replayChecked = verdict.checks;
        // HostGameStarted looks at this flag, so a further game in the same run is played normally
        // and not from the replay.
        host.player.loaded = false;
        HostReportLine(verdict.line);
    }
    // Called after the replay is stored, so the hook can already read it through
    // HeadlessLastReplay.
    if (host.checkpointHook) host.checkpointHook();
}

void HostGameEnded() {
    RecorderGameEnded(host.recorder);
    const std::string early = PlayerGameEnded(host.player);
    if (!early.empty()) HostReportLine(early);
}

void HostToneStarted(const ToneEntry& entry) {
    host.tones.push_back(RecordedTone{FramesToUnits(host.soundFramesPlayed), entry.divisor, entry.units});
}

std::vector<std::string> HostPageDirectories() { return host.pageDirectories; }

void HostReportLine(std::string_view line) { host.reportedLines.emplace_back(line); }

void HostEnd(int exitStatus) {
    host.displayOpen = false;
    // An exception instead of a process exit lets the test go on; HeadlessRunProgram turns it into
    // the exit status.
    throw ProgramEnded{exitStatus};
}

// ---- the test controls ----------------------------------------------------

void HeadlessReset(int32_t startCentiseconds) {
    ResetMachine();
    // A program ended by the trap leaves its page file open; the process
    // end would close it.
    CloseAllTextFiles();
    // Scripted keys, hooks, limits and a loaded replay all go here, so a test must set them after
    // the reset.
    host = HeadlessState{};
    // Widened before multiplying: a start just before midnight, near 8640000 hundredths, gives
    // about 86400000000 microseconds.
    host.startOfDayMicros = int64_t(startCentiseconds) * 10000;
}

void HeadlessScriptKeys(const std::vector<ScriptedKey>& keys) {
    for (const ScriptedKey& key : keys) host.keys.push_back(key);
}

void HeadlessPressKey(std::string bytes, int64_t afterMicros) {
    // The delay counts from the last queued key or from now, whichever is later: two presses of
    // 500 ms at time 0 fall at 500 and 1000 ms.
    const int64_t base =
        host.keys.empty() ? host.nowMicros : std::max(host.nowMicros, host.keys.back().atMicros);
    host.keys.push_back(ScriptedKey{base + afterMicros, std::move(bytes)});
}

std::string ExtendedKey(uint8_t scanCode) { return PcExtendedKey(scanCode); }

void HeadlessSetPageDirectories(std::vector<std::string> directories) {
    host.pageDirectories = std::move(directories);
}
void HeadlessSetPollStep(int64_t micros) { host.pollStepMicros = micros; }
void HeadlessSetTimeLimit(int64_t micros) { host.timeLimitMicros = micros; }
void HeadlessOnPoll(std::function<void()> hook) { host.pollHook = std::move(hook); }
void HeadlessOnKeepAlive(std::function<void()> hook) { host.keepAliveHook = std::move(hook); }
int64_t HeadlessKeepAliveCount() { return host.keepAliveCount; }
int64_t HeadlessNowMicros() { return host.nowMicros; }
int64_t HeadlessPollCount() { return host.pollCount; }
bool HeadlessDisplayOpen() { return host.displayOpen; }
const std::vector<RecordedTone>& HeadlessTones() { return host.tones; }
const std::vector<std::string>& HeadlessReportedLines() { return host.reportedLines; }

// Null until a game has been recorded to its tally. The pointer leads into the host's state, so a
// later tally or a reset changes what it shows.
const Replay* HeadlessLastReplay() { return host.haveReplay ? &host.lastReplay : nullptr; }
void HeadlessPlayReplay(Replay replay) { PlayerLoad(host.player, std::move(replay)); }
bool HeadlessReplayChecked() { return host.replayChecked; }
void HeadlessOnGameCheckpoint(std::function<void()> hook) { host.checkpointHook = std::move(hook); }

int HeadlessRunProgram(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramEnded& ended) {
        return ended.exitStatus;
    }
    // A body that simply returns is a mistake in the test, reported apart from any exit status.
    throw std::logic_error("the program returned without EndProgram");
}

uint32_t HeadlessShownColour(int x, int y) { return PaletteEntryRgb(ScreenPalette()[PixelAt(x, y)]); }

std::string HeadlessWritePng(const std::string& path) {
    PngColour palette[kAttributeCount];
    for (int i = 0; i < kAttributeCount; ++i) {
        const uint32_t rgb = PaletteEntryRgb(ScreenPalette()[i]);
        // The colour is packed with red in the high byte: 0xFF8000 becomes 255, 128, 0.
        palette[i] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
    }
    return WriteIndexedPng(path, kScreenWidth, kScreenHeight, ScreenPixels(), palette, kAttributeCount);
}
