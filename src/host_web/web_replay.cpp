// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_web/web_replay.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host_common/replay_format.h"
#include "host_common/replay_session.h"
#include "services/host.h"
#include "services/machine.h"
#include "services/machine_host.h"
#include "services/pc_keys.h"

extern "C" {
void zirk_web_wait(int millis);
double zirk_web_now_millis();
}

// The page's side is web_page_replay.js.
// A replay waiting to be played: its byte count (-1 none), its kind (0 the
// link form, 1 the text form) and the speed asked for.
EM_JS(int, zirk_web_replay_waiting, (int* kind, int* speed), {
    var waiting = zirkPage.replayWaiting;
    if (!waiting) return -1;
    HEAP32[kind >> 2] = waiting.kind;
    HEAP32[speed >> 2] = waiting.speed;
    return waiting.bytes.length;
});
EM_JS(void, zirk_web_replay_take, (unsigned char* buffer), {
    HEAPU8.set(zirkPage.replayWaiting.bytes, buffer);
    zirkPage.replayWaiting = null;
});
EM_JS(int, zirk_web_replay_keys_waiting, (), { return zirkPage.keys.length; });
EM_JS(void, zirk_web_replay_keep, (const char* link, int total),
      { zirkPage.keepReplay(UTF8ToString(link), total); });
EM_JS(void, zirk_web_replay_say, (const char* line), { zirkPage.replayLine(UTF8ToString(line)); });
// 0 no game, 1 a game played, 2 a game played back.
EM_JS(void, zirk_web_replay_game, (int kind, int speed), { zirkPage.replayGame(kind, speed); });
EM_JS(void, zirk_web_replay_open, (const char* link), { zirkPage.openReplay(UTF8ToString(link)); });

namespace {

// The browser gets its turn at least this often while a replay runs behind
// its pace, so that the page paints and takes keys.
constexpr double kTurnMillis = 16;
// Waits shorter than this are not worth a timer, which the browser rounds
// up to several milliseconds.
constexpr int64_t kShortestWaitMicros = 2000;

struct WebReplayState {
    ReplayRecorder recorder;
    ReplayPlayer player;
    int speed = 1;
    bool startPending = false;  // the title's Enter that starts the game played back
    bool playedBack = false;    // the game under way is a replay's
    double gameStartMillis = 0;
    double lastTurnMillis = 0;
};

WebReplayState state;

// The host's time since the game's start, in hundredths, at the replay's speed.
int64_t PlayedHundredths() {
    return static_cast<int64_t>((zirk_web_now_millis() - state.gameStartMillis) * state.speed / 10.0);
}

// Microseconds of the page's clock until the replay's time `hundredths`.
int64_t UntilPlayed(int64_t hundredths) {
    if (hundredths < 0) return 0;
    const double played = (zirk_web_now_millis() - state.gameStartMillis) * 1000.0 * state.speed;
    return std::max<int64_t>(
        0, static_cast<int64_t>((static_cast<double>(hundredths) * 10000.0 - played) / state.speed));
}

void Say(const std::string& line) {
    HostReportLine("zirk: " + line);
    zirk_web_replay_say(line.c_str());
}

// Playback over: the page and the clock back to their own.
void StopPlayback() {
    state.player = ReplayPlayer{};
    state.speed = 1;
    state.startPending = false;
}

// A replay as the page handed it over, or "" after the line that says why
// it does not play.
bool Read(const std::vector<unsigned char>& bytes, int kind, Replay& replay) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ReplayReadResult read = kind == 0 ? ReplayFromLink(text) : ReplayFromText(text);
    // Sound to the reader, but no game reaches its tally without a key.
    if (read.ok && read.replay.keys.empty()) {
        read.ok = false;
        read.error = "it holds no keys";
    } else if (read.ok && read.replay.difficulty != 2) {
        read.ok = false;
        read.error = "difficulty " + std::to_string(read.replay.difficulty) + " is not the title's game";
    }
    if (!read.ok) {
        Say(std::string(kind == 0 ? "replay link not played: " : "replay file not played: ") + read.error);
        return false;
    }
    replay = std::move(read.replay);
    return true;
}

bool TakeWaiting(std::vector<unsigned char>& bytes, int& kind, int& speed) {
    const int length = zirk_web_replay_waiting(&kind, &speed);
    if (length < 0) return false;
    bytes.assign(size_t(length) + 1, 0);
    zirk_web_replay_take(bytes.data());
    bytes.pop_back();
    return true;
}

// A file dropped during the program: one that reads is played from the
// start, as its link would be.
void TakeDropped() {
    std::vector<unsigned char> bytes;
    int kind = 0;
    int speed = 1;
    if (!TakeWaiting(bytes, kind, speed)) return;
    Replay replay;
    if (Read(bytes, kind, replay)) zirk_web_replay_open(ReplayToLink(replay).c_str());
}

}  // namespace

void WebReplayBegin() {
    std::vector<unsigned char> bytes;
    int kind = 0;
    int speed = 1;
    if (!TakeWaiting(bytes, kind, speed)) return;
    Replay replay;
    if (!Read(bytes, kind, replay)) return;
    PlayerLoad(state.player, std::move(replay));
    state.speed = std::clamp(speed, 1, 64);
    state.startPending = true;
}

void WebReplayPollBegins() {
    TakeDropped();
    if (state.startPending) {
        state.startPending = false;
        KeyboardPush(PcCharacterKey(kPcEnter));
    }
    if (!state.player.playing) return;
    // Each poll comes at its time; a key of the player's (Esc) ends the wait.
    for (int64_t wait = UntilPlayed(PlayerPollTime(state.player));
         wait >= kShortestWaitMicros && zirk_web_replay_keys_waiting() == 0;
         wait = UntilPlayed(PlayerPollTime(state.player))) {
        zirk_web_wait(static_cast<int>(std::min<int64_t>(wait / 1000, 100)));
        state.lastTurnMillis = zirk_web_now_millis();
    }
    for (const std::string& key : PlayerKeysDue(state.player)) KeyboardPush(key);
}

void WebReplayPollEnds() {
    PlayerPolled(state.player);
    RecorderPolled(state.recorder);
    if (PlayerOverrun(state.player)) {
        Say("replay does not check: the game has not reached its tally by the replay's last poll");
        StopPlayback();
        // The game is left, as by the player's Esc.
        KeyboardPush(PcCharacterKey(kPcEscape));
    }
}

int WebReplayCapWait(int millis) {
    if (!state.player.playing) return millis;
    const double now = zirk_web_now_millis();
    // The next poll's time: as if this one were counted already.
    ++state.player.polls;
    const int64_t next = PlayerPollTime(state.player);
    --state.player.polls;
    const int64_t until = next < 0 ? int64_t(millis) * 1000 : UntilPlayed(next);
    if (until < kShortestWaitMicros && now - state.lastTurnMillis < kTurnMillis) return -1;
    state.lastTurnMillis = now;
    return static_cast<int>(std::min<int64_t>(millis, until / 1000));
}

bool WebReplayLetsKeyIn(const std::string& bytes) {
    if (!state.player.loaded) return true;
    if (bytes != PcCharacterKey(kPcEscape)) return false;
    // Esc leaves the game played back, and the title comes.
    Say("replay left before its tally");
    StopPlayback();
    return true;
}

void WebReplayKeyWentIn(const std::string& bytes, int32_t timeOfDay) {
    RecorderKeyWentIn(state.recorder, bytes, timeOfDay);
}

int32_t WebReplayClockRead(int32_t timeOfDay) {
    if (state.player.playing) timeOfDay = PlayerClockRead(state.player, PlayedHundredths());
    RecorderClockRead(state.recorder, timeOfDay);
    return timeOfDay;
}

int WebReplaySpeed() { return state.speed; }

void HostGameStarted(int16_t difficulty) {
    state.gameStartMillis = zirk_web_now_millis();
    state.lastTurnMillis = state.gameStartMillis;
    state.playedBack = state.player.loaded;
    if (state.player.loaded) {
        SetRandomGeneratorState(PlayerGameStarted(state.player));
        zirk_web_replay_game(2, state.speed);
        return;
    }
    zirk_web_replay_game(1, 1);
    // The clock as the host serves it now: no clock read is recorded.
    RecorderGameStarted(state.recorder, ReplayProgramVersion(), difficulty, GeneratorState(),
                        HostTimeOfDayCentiseconds());
}

void HostLevelStarted(int16_t level) {
    RecorderLevelStarted(state.recorder, level);
    PlayerLevelStarted(state.player, level);
}

void HostGameTally(const int32_t* levelTimes, int levelCount) {
    Replay finished;
    if (RecorderTally(state.recorder, levelTimes, levelCount, finished))
        zirk_web_replay_keep(ReplayToLink(finished).c_str(), static_cast<int>(ReplayTotal(finished)));
    if (state.player.playing) {
        const ReplayVerdict verdict = PlayerTally(state.player, levelTimes, levelCount);
        Say(verdict.line);
        StopPlayback();
    }
}

void HostGameEnded() {
    RecorderGameEnded(state.recorder);
    const std::string early = PlayerGameEnded(state.player);
    if (!early.empty() && state.playedBack) Say(early);
    StopPlayback();
    state.playedBack = false;
    zirk_web_replay_game(0, 1);
}

// The page refuses a link or a file longer than any replay before it reads
// it: the limit is the reader's own.
extern "C" EMSCRIPTEN_KEEPALIVE double zirk_web_replay_max_bytes() {
    return static_cast<double>(kReplayMaxTextBytes);
}
