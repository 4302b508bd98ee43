// SPDX-License-Identifier: GPL-2.0-or-later
// How the PC speaker sounds through a modern audio stream: a square wave at
// the frequency the timer divisor really gives, band-limited so that it does
// not alias, shaped like a small speaker, and faded in and out within each
// tone so that starting and stopping does not pop. S16 mono at kSampleRate.
#pragma once

#include <cstdint>

#include "services/machine_host.h"

// Peak level of a steady tone: about -12 dBFS.
constexpr double kSpeakerPeakLevel = 8200.0;
// The speaker's shape: low notes lose their weight below the high-pass
// corner, the edges of the square are softened above the low-pass corner.
constexpr double kSpeakerHighPassHz = 120.0;
constexpr double kSpeakerLowPassHz = 4500.0;
// Fade at each end of a tone (0.5 ms), shortened for a very short tone.
constexpr int64_t kSpeakerRampSamples = 24;

// The speaker while it plays one entry of the tone queue.
struct SpeakerModel {
    int32_t divisor = 0;   // 0: nothing sounds
    int64_t length = 0;    // the entry's samples
    int64_t position = 0;  // samples of the entry already rendered
    // Phase as an exact fraction phase / (divisor * kSampleRate) of a cycle.
    int64_t phase = 0;
    int64_t rampSamples = 0;
    double gain = 0.0;
    double highPassIn = 0.0;
    double highPassOut = 0.0;
    double lowPassOut = 0.0;
};

// Begins an entry: divisor 0 (a silence) or a timer divisor, lasting exactly
// sampleCount samples.
void SpeakerStart(SpeakerModel& model, int32_t divisor, int64_t sampleCount);
// The next count samples of the entry (count no more than what is left).
// A silence, and everything after a tone's last sample, is exactly 0.
void SpeakerRender(SpeakerModel& model, int16_t* samples, int64_t count);
// Moves on by count samples without producing them.
void SpeakerSkip(SpeakerModel& model, int64_t count);
// The frequency the speaker sounds at for a divisor, in Hz.
double SpeakerFrequencyHz(int32_t divisor);
