// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/host_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "services/machine_host.h"

namespace {

// Silence between two sounds: 1 ms of exact zeros, as the speaker model
// gives between tones.
constexpr int64_t kSilenceFrames = kSampleRate / 1000;

int64_t NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Onset {
    int64_t nanos;
    int64_t streamFrame;
};

struct Trace {
    const char* path = std::getenv("ZIRK_TRACE_FILE");
    std::vector<int64_t> keys;
    struct Present {
        int64_t started;
        int64_t done;
        bool changed;
    };
    std::vector<Present> presents;
    // Written by the audio thread; read at the end, after the device stopped.
    std::mutex audioMutex;
    std::vector<Onset> onsets;
    int64_t framesRendered = 0;
    int64_t zeroRun = kSilenceFrames;  // the stream starts silent

    Trace() {
        keys.reserve(1 << 16);
        presents.reserve(1 << 16);
        onsets.reserve(1 << 16);
    }

    ~Trace() {
        if (path == nullptr) return;
        std::FILE* out = std::fopen(path, "w");
        if (out == nullptr) return;
        for (const int64_t at : keys) std::fprintf(out, "key %lld\n", static_cast<long long>(at));
        // The time the picture was handed over, whether it changed, and how
        // long drawing and handing it over took.
        for (const Present& present : presents)
            std::fprintf(out, "present %lld %d %lld\n", static_cast<long long>(present.done),
                         present.changed ? 1 : 0, static_cast<long long>(present.done - present.started));
        const std::lock_guard<std::mutex> lock(audioMutex);
        for (const Onset& onset : onsets)
            std::fprintf(out, "sound %lld %lld\n", static_cast<long long>(onset.nanos),
                         static_cast<long long>(onset.streamFrame));
        std::fclose(out);
    }
};

Trace trace;

}  // namespace

void TraceKeysReceived(std::size_t keyCount) {
    if (trace.path == nullptr) return;
    const int64_t now = NowNanos();
    for (std::size_t i = 0; i < keyCount; ++i) trace.keys.push_back(now);
}

int64_t TraceNow() { return NowNanos(); }

void TracePresented(bool changed, int64_t startedNanos) {
    if (trace.path == nullptr) return;
    trace.presents.push_back({startedNanos, NowNanos(), changed});
}

void TraceAudioRendered(const int16_t* samples, int frameCount) {
    if (trace.path == nullptr) return;
    // The device asks for a buffer when it has consumed the one before, so
    // the buffer's first sample is due now and sample i 1/48000 s per frame
    // later.
    const int64_t now = NowNanos();
    const std::lock_guard<std::mutex> lock(trace.audioMutex);
    for (int i = 0; i < frameCount; ++i) {
        if (samples[i] == 0) {
            ++trace.zeroRun;
            continue;
        }
        if (trace.zeroRun >= kSilenceFrames) {
            trace.onsets.push_back({now + int64_t(i) * 1000000000 / kSampleRate, trace.framesRendered + i});
        }
        trace.zeroRun = 0;
    }
    trace.framesRendered += frameCount;
}
