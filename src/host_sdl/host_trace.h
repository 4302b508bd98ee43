// SPDX-License-Identifier: GPL-2.0-or-later
// Timestamps the SDL host can record for the benchmark: when keys arrive
// from the window, when pictures are handed to the display, and where clicks
// begin in the audio stream. In the game these calls are empty and vanish;
// the benchmark's build (ZIRK_BENCHMARK_TRACE) links the recording ones from
// bench/host_trace.cpp, which write them at the end of the program to the
// file named by ZIRK_TRACE_FILE. Times are CLOCK_MONOTONIC nanoseconds, the
// clock a driver script reads with time.monotonic_ns().
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef ZIRK_BENCHMARK_TRACE

// Keys from one batch of events went into the type-ahead queue.
void TraceKeysReceived(std::size_t keyCount);
// A steady timestamp for TracePresented (0 in the game).
int64_t TraceNow();
// The picture was presented; changed: it differs from the one shown before.
// startedNanos: TraceNow() when its drawing began.
void TracePresented(bool changed, int64_t startedNanos);
// The audio callback has rendered these samples (mono): a sound that begins
// after at least 1 ms of silence is recorded with its time and its position
// in the stream.
void TraceAudioRendered(const int16_t* samples, int frameCount);

#else

inline void TraceKeysReceived(std::size_t /*keyCount*/) {}
inline int64_t TraceNow() { return 0; }
inline void TracePresented(bool /*changed*/, int64_t /*startedNanos*/) {}
inline void TraceAudioRendered(const int16_t* /*samples*/, int /*frameCount*/) {}

#endif
