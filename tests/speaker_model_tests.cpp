// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker model: pitch, length, level and cleanliness of what it renders.
#include "services/speaker_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

std::vector<int16_t> RenderWhole(int32_t divisor, int64_t sampleCount, int64_t extra = 0) {
    SpeakerModel model;
    SpeakerStart(model, divisor, sampleCount);
    std::vector<int16_t> samples(size_t(sampleCount + extra), int16_t{12345});
    SpeakerRender(model, samples.data(), sampleCount + extra);
    return samples;
}

int PeakOf(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (const int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    return peak;
}

// Frequency from the rising zero crossings: whole periods between the first
// and the last crossing.
double MeasuredFrequencyHz(const std::vector<int16_t>& samples) {
    int64_t first = -1;
    int64_t last = -1;
    int64_t crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0) first = int64_t(i);
            last = int64_t(i);
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return double(crossings - 1) * kSampleRate / double(last - first);
}

// The amplitude of one frequency in the samples, Hann-windowed.
double Magnitude(const std::vector<int16_t>& samples, double frequencyHz) {
    double re = 0.0;
    double im = 0.0;
    const double n = double(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / (n - 1.0));
        const double angle = 2.0 * std::numbers::pi * frequencyHz * double(i) / kSampleRate;
        re += window * samples[i] * std::cos(angle);
        im += window * samples[i] * std::sin(angle);
    }
    return std::hypot(re, im);
}

TEST(SpeakerModel, SoundsAtTheFrequencyTheDivisorGives) {
    // Given the divisors of the game's tones and a few more across the range
    // (1193180 / d: 3977 -> 300.020 Hz, 1491 -> 800.255, 4554 -> 262.007,
    // 3043 -> 392.106, 32248 -> 37.000, 285 -> 4186.596, 119 -> 10026.7)
    for (const int32_t divisor : {3977, 1491, 4554, 3043, 32248, 285, 119}) {
        // When a second of the tone is rendered
        const std::vector<int16_t> samples = RenderWhole(divisor, kSampleRate);
        // Then its zero crossings give the speaker's real frequency within 1%
        const double expected = double(kSpeakerClockHz) / divisor;
        EXPECT_NEAR(MeasuredFrequencyHz(samples), expected, expected * 0.01) << "divisor " << divisor;
    }
}

TEST(SpeakerModel, ToneLastsExactlyItsSamplesAndIsSilentAfter) {
    // Given a click of 2 units (240 samples) at 300 Hz, rendered with 100
    // samples to spare
    const std::vector<int16_t> samples = RenderWhole(3977, 240, 100);
    // Then the samples inside the tone sound and every sample behind it is 0
    EXPECT_GT(PeakOf(std::vector<int16_t>(samples.begin(), samples.begin() + 240)), 4000);
    EXPECT_NE(samples[238], 0);
    for (size_t i = 240; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << "sample " << i;
}

TEST(SpeakerModel, RenderingInPiecesGivesTheSameSamples) {
    // Given one tone rendered whole and the same tone in pieces of 1 to 97
    // samples (audio buffers come in all sizes)
    const std::vector<int16_t> whole = RenderWhole(1491, 5273);
    SpeakerModel model;
    SpeakerStart(model, 1491, 5273);
    std::vector<int16_t> pieces(whole.size());
    size_t at = 0;
    for (int piece = 1; at < pieces.size(); piece = piece % 97 + 1) {
        const size_t count = std::min(size_t(piece), pieces.size() - at);
        SpeakerRender(model, pieces.data() + at, int64_t(count));
        at += count;
    }
    // Then both are the same
    EXPECT_EQ(pieces, whole);
}

TEST(SpeakerModel, SteadyTonesPeakNearMinusTwelveDecibels) {
    // Given tones from 37 Hz to 2 kHz; -12 dBFS is 32767 / 10^(12/20) = 8226,
    // half a decibel either side is 7766 to 8713
    for (const int32_t divisor : {32248, 4554, 3977, 3043, 1491, 596}) {
        const std::vector<int16_t> samples = RenderWhole(divisor, kSampleRate / 2);
        EXPECT_GE(PeakOf(samples), 7766) << "divisor " << divisor;
        EXPECT_LE(PeakOf(samples), 8713) << "divisor " << divisor;
    }
}

TEST(SpeakerModel, HasNoDcOffset) {
    // Given one second of 37 Hz, 262 Hz and 800 Hz
    for (const int32_t divisor : {32248, 4554, 1491}) {
        const std::vector<int16_t> samples = RenderWhole(divisor, kSampleRate);
        double sum = 0.0;
        for (const int16_t s : samples) sum += s;
        // Then the mean is below 0.1% of the peak level (8.2); a square that
        // sat on one side of zero would be off by thousands
        EXPECT_LT(std::abs(sum / double(samples.size())), 8.2) << "divisor " << divisor;
    }
}

TEST(SpeakerModel, StartsAndStopsWithoutAPop) {
    // Given an 800 Hz tone of 44 units (5273 samples)
    const std::vector<int16_t> samples = RenderWhole(1491, 5273);
    // Then its first and last samples are within 2% of the peak level from
    // zero, where an unfaded square would jump by the full 8200
    EXPECT_LE(std::abs(int(samples.front())), 164);
    EXPECT_LE(std::abs(int(samples.back())), 164);
    // and the fade is over within 1 ms (48 samples): the tone is at full
    // level from then on
    EXPECT_GT(PeakOf(std::vector<int16_t>(samples.begin() + 48, samples.begin() + 48 + 60)), 7000);
}

TEST(SpeakerModel, SilenceIsExactlyZero) {
    // Given a silence, and a divisor whose tone lies above half the sample
    // rate (1193180 / 40 = 29830 Hz, which cannot be represented)
    for (const int32_t divisor : {0, 40}) {
        const std::vector<int16_t> samples = RenderWhole(divisor, 1000);
        // Then every sample is 0
        EXPECT_EQ(PeakOf(samples), 0) << "divisor " << divisor;
    }
}

TEST(SpeakerModel, DoesNotAlias) {
    // Given a tone of 4186.596 Hz (divisor 285): a plain square's 11th
    // harmonic at 46052.56 Hz folds back to 48000 - 46052.56 = 1947.44 Hz,
    // about 21 dB below the fundamental
    const std::vector<int16_t> samples = RenderWhole(285, kSampleRate);
    const double fundamental = Magnitude(samples, 1193180.0 / 285);
    const double alias = Magnitude(samples, 48000.0 - 11.0 * 1193180.0 / 285);
    // Then with band-limited edges that fold-back is more than 50 dB down
    EXPECT_LT(20.0 * std::log10(alias / fundamental), -50.0);
}

}  // namespace
