// SPDX-License-Identifier: GPL-2.0-or-later
// The audio device's whole life. An open SDL device runs a thread that
// wakes every buffer, sounding or not, so the device is open only from a
// tone's start until a few seconds of silence have passed; a player who
// keeps moving keeps it open, and only the first click after a long
// silence waits for the device's opening.
//
// A device can stop taking samples (a stuck sound server, a suspended
// Bluetooth sink): its thread then blocks in its write, the tone player
// stops, and so would every wait on sound. When the device has taken
// nothing for a while past the due end of the tone under way, it is given
// up: the tone player runs by the clock, as without a device, and the
// device is closed on a thread of its own, since closing joins the blocked
// audio thread. While that close has not come through no device is
// opened; once it has (the device answered again) the next tone opens a
// new one.
#include "host_sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "host_sdl/host_options.h"
#include "host_sdl/host_trace.h"
#include "services/host.h"
#include "services/machine_host.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// 10 ms at 48000 Hz: short enough that a click starts at once.
constexpr int kBufferFrames = 480;
// Silence for this long closes the device.
constexpr int64_t kIdleCloseMicros = 5000000;
// A device that has taken nothing for this long past the due end of the
// tone under way has stopped answering.
constexpr int64_t kStuckMicros = 250000;
// ... and has still taken nothing this long after the host first found it
// so. The host's own look starts that count: a process stopped and
// continued (SIGSTOP, a debugger, a suspended terminal) finds every device
// overdue, its thread not yet run again.
constexpr int64_t kStuckSeenMicros = 100000;
// How long a close may take before the device is left to close by itself.
constexpr auto kCloseWait = std::chrono::milliseconds(200);
constexpr auto kFinalCloseWait = std::chrono::milliseconds(300);

int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch())
        .count();
}

// A close under way on its own thread.
struct Closing {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

struct Speaker {
    bool audioStarted = false;  // SDL's audio is up
    bool unavailable = false;   // no device could be opened: silent for good
    bool muted = false;
    SDL_AudioDeviceID device = 0;
    int64_t lastBusyMicros = 0;        // the tone player last had a tone (device open)
    std::shared_ptr<Closing> closing;  // the last close, perhaps still under way
    bool stuckReported = false;        // the line for the device now given up is out
    int64_t overdueSeenMicros = 0;     // the host's look that found the device overdue; 0: none
    // The clock that runs the tone player without a device.
    bool clockRunning = false;
    SteadyClock::time_point clockStart;
    int64_t framesAccounted = 0;  // frames of the clock already given to the player
    bool wasBusy = false;         // the player had a tone at the last look
};

Speaker speaker;
// Written by the audio thread at every buffer it takes.
std::atomic<int64_t> lastTakenMicros{0};
// Set while the device is given up: its thread, should it run again, plays
// silence and leaves the tone player to the clock.
std::atomic<bool> abandoned{false};

void FillStream(void* /*unused*/, Uint8* stream, int byteCount) {
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int frames = byteCount / 2;  // mono, 16 bits
    if (abandoned.load(std::memory_order_acquire)) {
        SDL_memset(stream, 0, size_t(byteCount));
        return;
    }
    lastTakenMicros.store(SteadyMicros(), std::memory_order_release);
    SoundRender(samples, frames);
    TraceAudioRendered(samples, frames);
}

bool ClosePending() {
    if (!speaker.closing) return false;
    const std::lock_guard<std::mutex> lock(speaker.closing->mutex);
    return !speaker.closing->done;
}

// Closes the device on a thread of its own, waiting at most so long for it.
// True when it has closed.
bool CloseDevice(std::chrono::milliseconds wait) {
    if (speaker.device == 0) return !ClosePending();
    const SDL_AudioDeviceID device = speaker.device;
    speaker.device = 0;
    // Under the device's lock: its callback is not running, and from here
    // on leaves the tone player to the clock.
    SDL_LockAudioDevice(device);
    abandoned.store(true, std::memory_order_release);
    SDL_UnlockAudioDevice(device);
    auto closing = std::make_shared<Closing>();
    speaker.closing = closing;
    std::thread([device, closing] {
        SDL_CloseAudioDevice(device);
        const std::lock_guard<std::mutex> lock(closing->mutex);
        closing->done = true;
        closing->finished.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(closing->mutex);
    return closing->finished.wait_for(lock, wait, [&] { return closing->done; });
}

void StartClock() {
    speaker.clockRunning = true;
    speaker.clockStart = SteadyClock::now();
    speaker.framesAccounted = 0;
    speaker.wasBusy = SoundBusy();
}

// Frames at the sample rate since the clock started, without overflow on
// long runs.
int64_t FramesSinceStart(SteadyClock::time_point now) {
    const int64_t nanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - speaker.clockStart).count();
    constexpr int64_t kNanosPerSecond = 1000000000;
    return nanos / kNanosPerSecond * kSampleRate + nanos % kNanosPerSecond * kSampleRate / kNanosPerSecond;
}

// The tone player by the clock. A tone that began while the player stood
// idle is taken from its start: the time before it is not given to it.
void AdvanceByClock() {
    if (!speaker.clockRunning || !speaker.wasBusy) {
        StartClock();
        return;
    }
    const int64_t due = FramesSinceStart(SteadyClock::now());
    if (due > speaker.framesAccounted) SoundAdvance(due - speaker.framesAccounted);
    speaker.framesAccounted = due;
    speaker.wasBusy = SoundBusy();
}

bool OpenDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferFrames;
    wanted.callback = FillStream;
    SDL_AudioSpec obtained{};
    abandoned.store(false, std::memory_order_release);
    lastTakenMicros.store(SteadyMicros(), std::memory_order_release);
    // No changes allowed: SDL converts to whatever the device wants, so the
    // tone player always renders exactly this format.
    speaker.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (speaker.device == 0) return false;
    // The device's clock takes over from here.
    lastTakenMicros.store(SteadyMicros(), std::memory_order_release);
    speaker.lastBusyMicros = SteadyMicros();
    speaker.clockRunning = false;
    speaker.stuckReported = false;
    speaker.overdueSeenMicros = 0;
    SDL_PauseAudioDevice(speaker.device, 0);
    return true;
}

// The device has taken nothing for too long past the due end of the tone
// it plays, and nothing since the host saw it overdue a while ago.
bool DeviceStuck(int64_t now) {
    const int64_t framesLeft = SoundFramesToNextChange();
    const int64_t taken = lastTakenMicros.load(std::memory_order_acquire);
    const int64_t dueEnd = taken + framesLeft * 1000000 / kSampleRate;
    if (now <= dueEnd + kStuckMicros) {
        speaker.overdueSeenMicros = 0;
        return false;
    }
    if (speaker.overdueSeenMicros == 0 || taken >= speaker.overdueSeenMicros) {
        speaker.overdueSeenMicros = now;
        return false;
    }
    return now - speaker.overdueSeenMicros >= kStuckSeenMicros;
}

void GiveUpDevice() {
    if (!speaker.stuckReported) {
        HostReportLine("zirk: the sound device stopped answering; the game goes on without sound");
        speaker.stuckReported = true;
    }
    CloseDevice(std::chrono::milliseconds(0));
    StartClock();
}

}  // namespace

void OpenSpeaker() {
    if (speaker.audioStarted || speaker.unavailable) return;
    speaker.muted = DesktopHostOptions().mute;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        speaker.unavailable = true;
        return;
    }
    speaker.audioStarted = true;
}

void ServiceSpeaker() {
    if (speaker.device != 0) {
        const int64_t now = SteadyMicros();
        if (SoundBusy()) {
            speaker.lastBusyMicros = now;
            if (DeviceStuck(now)) GiveUpDevice();
        } else if (now - speaker.lastBusyMicros >= kIdleCloseMicros) {
            CloseDevice(kCloseWait);
            StartClock();
        }
        if (speaker.device != 0) return;
    }
    if (speaker.audioStarted && !speaker.muted && SoundBusy() && !ClosePending()) {
        if (OpenDevice()) return;
        speaker.unavailable = true;
        speaker.audioStarted = false;
    }
    AdvanceByClock();
}

bool CloseSpeaker() {
    if (speaker.device != 0 && DeviceStuck(SteadyMicros())) GiveUpDevice();
    return CloseDevice(kFinalCloseWait);
}

void SdlAudioSetMuted(bool muted) {
    if (speaker.muted == muted) return;
    speaker.muted = muted;
    if (muted && speaker.device != 0) {
        CloseDevice(kCloseWait);
        StartClock();
    }
}

bool SdlAudioMuted() { return speaker.muted; }
