// SPDX-License-Identifier: GPL-2.0-or-later
// The game's host on SDL: window, keyboard, speaker, clock and program end.
//
// The game waits by polling the keyboard without pause, as it did on the
// PC. The host paces those loops: a poll that finds no key pending waits
// for the next event as long as the picture can stay as it is (see
// sdl_pacing.h), so a key press ends the wait at once while a level costs a
// few wake-ups a second and a still screen fewer.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host_sdl/host_pacing.h"
#include "host_sdl/host_trace.h"
#include "host_sdl/platform.h"
#include "host_sdl/sdl_audio.h"
#include "host_sdl/sdl_desktop.h"
#include "host_sdl/sdl_keys.h"
#include "host_sdl/sdl_pacing.h"
#include "host_sdl/sdl_process.h"
#include "host_sdl/sdl_replay.h"
#include "host_sdl/sdl_window.h"
#include "host_sdl/x_error_guard.h"
#include "services/host.h"
#include "services/machine_host.h"
#include "services/time_of_day.h"

namespace {

// Long work without a poll (a page printed) looks at the window this often,
// well within the 20 ms a window may go without taking its events.
constexpr uint64_t kKeepAliveMillis = 10;
// With a game controller open SDL looks at its event sources every
// millisecond during any wait; the host then pumps at this period instead.
constexpr int kControllerPumpMillis = 10;

struct HostState {
    KeyTranslator translator;
    HeldKeys heldKeys;
    PictureHistory pictureHistory;
    uint64_t lastKeepAliveTicks = 0;
    // Keys went into the queue since the game last polled with none
    // pending: the picture's next change is theirs, not the clock's.
    bool keysUnseen = false;
    bool timeOfDayTaken = false;
    TimeOfDayStart timeOfDayStart{};
};

HostState host;

int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The local time of day, read once; the steady clock carries it on.
void TakeTimeOfDay() {
    if (host.timeOfDayTaken) return;
    const auto now =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    const int64_t steady = SteadyMicros();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    const std::tm local = PlatformLocalTime(std::chrono::system_clock::to_time_t(seconds));
    host.timeOfDayStart = {
        LocalMicrosSinceMidnight(local.tm_hour, local.tm_min, local.tm_sec, (now - seconds).count()), steady};
    host.timeOfDayTaken = true;
}

// Microseconds until the time of day the game reads takes its next value
// (it counts hundredths of a second).
int64_t UntilClockTick(int64_t steadyMicros) {
    const int64_t elapsed = std::max<int64_t>(0, steadyMicros - host.timeOfDayStart.steadyMicros);
    const int64_t intoTick =
        (host.timeOfDayStart.microsSinceMidnight % kClockTickMicros + elapsed) % kClockTickMicros;
    return kClockTickMicros - intoTick;
}

// At the earliest the tone player's entry ends in this long.
int64_t UntilSoundChange() { return SoundFramesToNextChange() * 1000000 / kSampleRate; }

// A sound wait (the game waits for the tone player) ends when the entry
// under way does, not sooner than a millisecond; the picture cannot change
// meanwhile, a key still ends the wait at once.
int64_t SoundWaitMicros() {
    constexpr int64_t kLongestSoundWaitMicros = 100000;
    return std::clamp(UntilSoundChange(), kSoundWaitMicros, kLongestSoundWaitMicros);
}

#ifdef ZIRK_PACING_TRACE
// The test build can tell on stderr (ZIRK_PACING_TRACE=1) when each change
// of the picture was handed over: whether a key brought it, the time of day
// then in hundredths and how far into that hundredth, in microseconds.
void TracePictureChange(int64_t handedOver) {
    static const bool enabled = [] {
        const char* value = std::getenv("ZIRK_PACING_TRACE");
        return value != nullptr && value[0] == '1';
    }();
    if (!enabled) return;
    std::fprintf(stderr, "zirk-pacing: change %d %ld %ld\n", host.keysUnseen ? 1 : 0,
                 static_cast<long>(TimeOfDayCentiseconds(host.timeOfDayStart, handedOver)),
                 static_cast<long>(kClockTickMicros - UntilClockTick(handedOver)));
}
#else
void TracePictureChange(int64_t /*handedOver*/) {}
#endif

// The change is stamped with the time it was handed over, before the
// present: a present slower than the pacing's lead would otherwise push
// every learned turnover later, and the clock with it.
void ShowAndNote() {
    const int64_t handedOver = SteadyMicros();
    if (!ShowPicture()) return;
    TracePictureChange(handedOver);
    NotePictureChange(host.pictureHistory, ChangeDueMicros(handedOver, UntilClockTick(handedOver)),
                      host.keysUnseen);
}

// Milliseconds for SDL's wait, rounded up: a wait that ends early would only
// wake the host once more.
int WaitMillis(int64_t micros) { return static_cast<int>(std::min<int64_t>((micros + 999) / 1000, 60000)); }

bool ControllersOpen() { return SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_NumJoysticks() > 0; }

void HandleEvent(const SDL_Event& event, std::vector<std::string>& keys) {
    std::vector<SDL_Keycode> downAtFocus;
    if (KeysDownAtFocus(event, downAtFocus)) {
        HoldKeysAtFocus(host.heldKeys, std::move(downAtFocus));
        return;
    }
    if (HeldKeyEvent(host.heldKeys, event)) return;
    if (DesktopHandleEvent(event, keys)) return;
    switch (event.type) {
        // Closing the window is leaving the game, as Esc on the title screen.
        case SDL_QUIT:
            EndProgram(0);
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) EndProgram(0);
            HandleWindowEvent(event);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            HandleWindowEvent(event);
            break;
        default:
            break;
    }
    if (TranslateKeyEvent(host.translator, event, keys) == KeyAction::kToggleFullscreen) ToggleFullscreen();
}

void TakePending(std::vector<std::string>& keys) {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        HandleEvent(event, keys);
    DesktopPoll(keys);
}

// Takes the pending events, waiting up to waitMillis for the first (0: no
// wait). The keys they give go into the type-ahead queue. True when a key
// came. SDL is asked for new events once: each look at the X server costs
// several system calls, and an idle poll should cost next to nothing.
bool TakeEvents(int waitMillis) {
    std::vector<std::string> keys;
    SDL_Event event;
    if (waitMillis > 0 && ControllersOpen()) {
        // Pumped at a fixed rate rather than SDL's every millisecond.
        const uint64_t end = SDL_GetTicks64() + uint64_t(waitMillis);
        for (;;) {
            SDL_PumpEvents();
            TakePending(keys);
            const uint64_t now = SDL_GetTicks64();
            if (!keys.empty() || now >= end) break;
            SDL_Delay(static_cast<Uint32>(std::min<uint64_t>(end - now, kControllerPumpMillis)));
        }
    } else if (waitMillis > 0 ? SDL_WaitEventTimeout(&event, waitMillis) != 0 : SDL_PollEvent(&event) != 0) {
        HandleEvent(event, keys);
        TakePending(keys);
    }
    FinishKeyEvents(host.translator, keys);
    for (const std::string& key : keys)
        if (SdlReplayLetsKeyIn(key) && KeyboardPush(key)) SdlReplayKeyWentIn(key);
    TraceKeysReceived(keys.size());
    if (!keys.empty()) host.keysUnseen = true;
    return !keys.empty();
}

}  // namespace

bool HostOpenDisplay() {
    TakeTimeOfDay();
    if (!OpenWindow()) return false;
    OpenSpeaker();
    return true;
}

void HostPoll() {
    EndOnCaughtSignal();
    // A game played back keeps its pace: each poll comes at its time.
    for (int64_t wait = SdlReplayWaitBeforePollMicros(); wait > 0; wait = SdlReplayWaitBeforePollMicros()) {
        if (WindowOpen()) {
            TakeEvents(WaitMillis(wait));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
        }
    }
    SdlReplayPollBegins();
    ServiceSpeaker();
    if (!WindowOpen()) return SdlReplayPollEnds();
    ShowAndNote();
    if (KeyboardPending() == 0) {
        // The game has taken every key and drawn what they did.
        host.keysUnseen = false;
        const int64_t now = SteadyMicros();
        const PacingInput input{now, UntilClockTick(now), false};
        // Ends at once when an event is already waiting.
        TakeEvents(
            WaitMillis(SdlReplayCapWaitMicros(Paced(1) * PacingWaitMicros(host.pictureHistory, input))));
        ShowAndNote();  // a resized or uncovered window is drawn at once
        ServiceSpeaker();
        return SdlReplayPollEnds();
    }
    TakeEvents(0);
    ShowPicture();
    SdlReplayPollEnds();
}

void HostWaitForSound() {
    EndOnCaughtSignal();
    ServiceSpeaker();
    if (WindowOpen()) {
        ShowAndNote();
        TakeEvents(WaitMillis(Paced(1) * SoundWaitMicros()));
        ShowAndNote();
    } else {
        std::this_thread::sleep_for(std::chrono::microseconds(Paced(1) * SoundWaitMicros()));
    }
    ServiceSpeaker();
}

void HostKeepAlive() {
    EndOnCaughtSignal();
    const uint64_t now = SDL_GetTicks64();
    if (now - host.lastKeepAliveTicks < kKeepAliveMillis) return;
    host.lastKeepAliveTicks = now;
    ServiceSpeaker();
    if (!WindowOpen()) return;
    ShowAndNote();
    TakeEvents(0);
}

int32_t SdlHostTimeOfDay() {
    TakeTimeOfDay();
    return TimeOfDayCentiseconds(host.timeOfDayStart, SteadyMicros());
}

int32_t HostTimeOfDayCentiseconds() { return SdlReplayClockRead(SdlHostTimeOfDay()); }

void HostToneStarted(const ToneEntry& /*entry*/) {}

void HostReportLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string HostProgramDirectory() {
    char* path = SDL_GetBasePath();
    if (path == nullptr) return "";
    std::string directory(path);
    SDL_free(path);
    return directory;
}

void HostEnd(int exitStatus) {
    const bool soundClosed = CloseSpeaker();
    EndDesktop();
    CloseWindow();
    if (!soundClosed) {
        // SDL_Quit would join the stuck audio thread: the picture is gone and
        // the files are written, so the process ends without it. Only the
        // standard streams are flushed: the stuck thread may hold the lock
        // of its own stream (the disk driver's file).
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(exitStatus);
    }
    SDL_Quit();
    std::fflush(stderr);
    std::exit(exitStatus);
}
