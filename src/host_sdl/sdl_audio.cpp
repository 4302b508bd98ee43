// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_audio.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>

#include "host_sdl/host_trace.h"
#include "services/machine_host.h"

namespace {

using WallClock = std::chrono::steady_clock;

// 10 ms at 48000 Hz: short enough that a click starts at once.
constexpr int kBufferFrames = 480;

struct Speaker {
    bool opened = false;           // OpenSpeaker has run (the device is opened only once)
    SDL_AudioDeviceID device = 0;  // 0: no device, the game is silent
    bool clockStarted = false;
    WallClock::time_point clockStart;
    int64_t framesAccounted = 0;  // frames of the wall clock already given to the player
};

Speaker speaker;

void FillStream(void* /*unused*/, Uint8* stream, int byteCount) {
    // Mono, 16 bits: one sample per frame.
    SoundRender(reinterpret_cast<int16_t*>(stream), byteCount / 2);
    TraceAudioRendered(reinterpret_cast<const int16_t*>(stream), byteCount / 2);
}

// Frames at the sample rate since the clock started, without overflow on
// long runs.
int64_t FramesSinceStart(WallClock::time_point now) {
    const int64_t nanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - speaker.clockStart).count();
    constexpr int64_t kNanosPerSecond = 1000000000;
    return nanos / kNanosPerSecond * kSampleRate + nanos % kNanosPerSecond * kSampleRate / kNanosPerSecond;
}

}  // namespace

void OpenSpeaker() {
    if (speaker.opened) return;
    speaker.opened = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;

    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferFrames;
    wanted.callback = FillStream;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device wants, so the
    // tone player always renders exactly this format.
    speaker.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (speaker.device != 0) SDL_PauseAudioDevice(speaker.device, 0);
}

void CloseSpeaker() {
    if (speaker.device != 0) SDL_CloseAudioDevice(speaker.device);
    speaker.device = 0;
}

void AdvanceSilentSpeaker() {
    if (speaker.device != 0) return;
    const WallClock::time_point now = WallClock::now();
    if (!speaker.clockStarted) {
        speaker.clockStarted = true;
        speaker.clockStart = now;
        speaker.framesAccounted = 0;
        return;
    }
    const int64_t due = FramesSinceStart(now);
    if (SoundBusy() && due > speaker.framesAccounted) SoundAdvance(due - speaker.framesAccounted);
    speaker.framesAccounted = due;
}
