// SPDX-License-Identifier: GPL-2.0-or-later
// The game's host on SDL: window, keyboard, speaker, clock and program end.
//
// The game waits by polling the keyboard without pause, as it did on the
// PC. The host paces those loops: a poll that finds no key pending waits
// for the next event with a short time-out, so a key press ends the wait at
// once while an idle screen costs next to nothing.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "host_sdl/host_pacing.h"
#include "host_sdl/host_trace.h"
#include "host_sdl/sdl_audio.h"
#include "host_sdl/sdl_keys.h"
#include "host_sdl/sdl_process.h"
#include "host_sdl/sdl_window.h"
#include "services/host.h"
#include "services/machine_host.h"
#include "services/time_of_day.h"

namespace {

// The poll's wait for events grows from the shortest to the longest while
// the picture stays as it is, and drops back at a change or a key. The
// longest wait is below one display refresh, so the running clock still
// turns over in the frame it is due in, while an idle screen wakes the
// host only about 80 times a second.
constexpr int kShortestWaitMillis = Paced(1);
constexpr int kLongestWaitMillis = Paced(12);
// The only thing that changes the picture by itself is the running clock,
// once a second. A picture that has stood still for longer has no clock on
// it (the title, a page, the tally), and the host may sleep longer; a key
// still ends the wait at once.
constexpr uint64_t kStillPictureMillis = 1500;
constexpr int kLongestStillWaitMillis = Paced(50);
// A sound wait looks at the player about once a millisecond.
constexpr int kSoundWaitMillis = Paced(1);
// Long work without a poll (a page printed) looks at the window this often,
// well within the 20 ms a window may go without taking its events.
constexpr uint64_t kKeepAliveMillis = 10;

struct HostState {
    KeyTranslator translator;
    int pollWaitMillis = kShortestWaitMillis;
    uint64_t lastChangeTicks = 0;
    uint64_t lastKeepAliveTicks = 0;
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
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    const int64_t steady = SteadyMicros();
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now.tv_sec);
#else
    localtime_r(&now.tv_sec, &local);
#endif
    host.timeOfDayStart = {
        LocalMicrosSinceMidnight(local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec / 1000), steady};
    host.timeOfDayTaken = true;
}

void PictureChanged() {
    host.pollWaitMillis = kShortestWaitMillis;
    host.lastChangeTicks = SDL_GetTicks64();
}

int LongestWaitMillis() {
    const bool still = SDL_GetTicks64() - host.lastChangeTicks > kStillPictureMillis;
    return still ? kLongestStillWaitMillis : kLongestWaitMillis;
}

void HandleEvent(const SDL_Event& event, std::vector<std::string>& keys) {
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

// Takes the pending events, waiting up to waitMillis for the first (0: no
// wait). The keys they give go into the type-ahead queue. True when a key
// came. SDL is asked for new events once: each look at the X server costs
// several system calls, and an idle poll should cost next to nothing.
bool TakeEvents(int waitMillis) {
    std::vector<std::string> keys;
    SDL_Event event;
    const bool any =
        waitMillis > 0 ? SDL_WaitEventTimeout(&event, waitMillis) != 0 : SDL_PollEvent(&event) != 0;
    if (any) {
        HandleEvent(event, keys);
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            HandleEvent(event, keys);
    }
    FinishKeyEvents(host.translator, keys);
    for (const std::string& key : keys) KeyboardPush(key);
    TraceKeysReceived(keys.size());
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
    AdvanceSilentSpeaker();
    if (!WindowOpen()) return;
    if (ShowPicture()) PictureChanged();
    if (KeyboardPending() == 0) {
        // Ends at once when an event is already waiting.
        const bool keyCame = TakeEvents(host.pollWaitMillis);
        host.pollWaitMillis =
            keyCame ? kShortestWaitMillis : std::min(host.pollWaitMillis * 2, LongestWaitMillis());
        if (ShowPicture()) PictureChanged();  // a resized or uncovered window is drawn at once
        AdvanceSilentSpeaker();
        return;
    }
    if (TakeEvents(0)) host.pollWaitMillis = kShortestWaitMillis;
    ShowPicture();
}

void HostWaitForSound() {
    EndOnCaughtSignal();
    AdvanceSilentSpeaker();
    if (WindowOpen()) {
        ShowPicture();
        TakeEvents(kSoundWaitMillis);
        ShowPicture();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSoundWaitMillis));
    }
    AdvanceSilentSpeaker();
}

void HostKeepAlive() {
    EndOnCaughtSignal();
    const uint64_t now = SDL_GetTicks64();
    if (now - host.lastKeepAliveTicks < kKeepAliveMillis) return;
    host.lastKeepAliveTicks = now;
    AdvanceSilentSpeaker();
    if (!WindowOpen()) return;
    if (ShowPicture()) PictureChanged();
    TakeEvents(0);
}

int32_t HostTimeOfDayCentiseconds() {
    TakeTimeOfDay();
    return TimeOfDayCentiseconds(host.timeOfDayStart, SteadyMicros());
}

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
    CloseSpeaker();
    CloseWindow();
    SDL_Quit();
    std::fflush(stderr);
    std::exit(exitStatus);
}
