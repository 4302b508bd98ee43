// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker model: a PolyBLEP square wave through a one-pole high-pass and
// a one-pole low-pass, scaled to a steady peak and faded at both ends.
#include "services/speaker_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int64_t kPhaseStep = kSpeakerClockHz;  // per sample, in 1/(divisor * kSampleRate) cycles
const double kHighPassFactor = 1.0 / (1.0 + 2.0 * kPi * kSpeakerHighPassHz / kSampleRate);
const double kLowPassFactor = 1.0 - std::exp(-2.0 * kPi * kSpeakerLowPassHz / kSampleRate);

// Which wave a divisor gives. Up to a sixth of the sample rate the square
// is built with band-limited edges; above it the square's third harmonic
// would lie beyond the Nyquist frequency, so its band-limited form is the
// fundamental alone; from half the sample rate on nothing can be heard or
// represented.
enum class Wave { kNone, kSquare, kSine };

Wave WaveFor(double frequencyHz) {
    if (frequencyHz <= 0.0 || frequencyHz >= kSampleRate / 2.0) return Wave::kNone;
    return frequencyHz <= kSampleRate / 6.0 ? Wave::kSquare : Wave::kSine;
}

// The PolyBLEP residual of a unit upward step at phase 0, for a phase t in
// cycles and a phase step dt per sample.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

// The band-limited wave at phase t: +1 in the first half of the cycle, -1 in
// the second, with the steps at 0 and 0.5 softened.
double WaveValue(Wave wave, double t, double dt) {
    if (wave == Wave::kSine) return 4.0 / kPi * std::sin(2.0 * kPi * t);
    double value = t < 0.5 ? 1.0 : -1.0;
    value += PolyBlep(t, dt);
    value -= PolyBlep(std::fmod(t + 0.5, 1.0), dt);
    return value;
}

// Behind the high-pass a steady square of height 1 peaks at P = 2 / (1 + r):
// each step of height 2 lifts the output from -P * r to P, where r is the
// decay over half a period.
double HalfPeriodDecay(double frequencyHz) { return std::exp(-kPi * kSpeakerHighPassHz / frequencyHz); }
double SquarePeak(double frequencyHz) { return 2.0 / (1.0 + HalfPeriodDecay(frequencyHz)); }

// The low-pass rounds off that peak: the part of a step of height 2 that a
// band-limited edge (-1, 0, +1, +1, ...) brings through both filters.
double EdgePeakFactor() {
    double in = -1.0;
    double highPass = 0.0;
    double lowPass = 0.0;
    double peak = 0.0;
    for (int i = 0; i < 64; ++i) {
        const double x = i == 0 ? 0.0 : 1.0;
        highPass = kHighPassFactor * (highPass + x - in);
        in = x;
        lowPass += kLowPassFactor * (highPass - lowPass);
        peak = std::max(peak, lowPass);
    }
    return peak / 2.0;
}

// The fade at both ends: a raised cosine over rampSamples, centred on the
// samples, so the first and last sample of a tone are nearly 0.
double Envelope(const SpeakerModel& model) {
    if (model.rampSamples == 0) return 1.0;
    const int64_t fromEnd = std::min(model.position, model.length - 1 - model.position);
    if (fromEnd >= model.rampSamples) return 1.0;
    const double s = std::sin(kPi / 2.0 * (double(fromEnd) + 0.5) / double(model.rampSamples));
    return s * s;
}

}  // namespace

double SpeakerFrequencyHz(int32_t divisor) { return divisor <= 0 ? 0.0 : double(kSpeakerClockHz) / divisor; }

void SpeakerStart(SpeakerModel& model, int32_t divisor, int64_t sampleCount) {
    model = SpeakerModel{};
    model.length = std::max<int64_t>(sampleCount, 0);
    const double frequency = SpeakerFrequencyHz(divisor);
    if (WaveFor(frequency) == Wave::kNone) return;
    model.divisor = divisor;
    model.rampSamples = std::min(kSpeakerRampSamples, model.length / 2);
    // Scaled so that a steady tone peaks at the peak level, and started as if
    // the square had been running, just before a rising step: otherwise the
    // first falling step would overshoot the steady peak.
    const double peak = SquarePeak(frequency);
    static const double edgeFactor = EdgePeakFactor();
    model.gain = kSpeakerPeakLevel / (peak * edgeFactor);
    model.highPassIn = -1.0;
    model.highPassOut = -peak * HalfPeriodDecay(frequency);
    model.lowPassOut = model.highPassOut;
}

void SpeakerRender(SpeakerModel& model, int16_t* samples, int64_t count) {
    const Wave wave = WaveFor(SpeakerFrequencyHz(model.divisor));
    const int64_t period = int64_t(model.divisor) * kSampleRate;
    const double dt = period == 0 ? 0.0 : double(kPhaseStep) / double(period);
    for (int64_t i = 0; i < count; ++i) {
        if (wave == Wave::kNone || model.position >= model.length) {
            samples[i] = 0;
            continue;
        }
        const double x = WaveValue(wave, double(model.phase) / double(period), dt);
        model.highPassOut = kHighPassFactor * (model.highPassOut + x - model.highPassIn);
        model.highPassIn = x;
        model.lowPassOut += kLowPassFactor * (model.highPassOut - model.lowPassOut);
        const double level = std::clamp(model.gain * Envelope(model) * model.lowPassOut, -32767.0, 32767.0);
        samples[i] = static_cast<int16_t>(std::lround(level));
        model.phase = (model.phase + kPhaseStep) % period;
        ++model.position;
    }
}

void SpeakerSkip(SpeakerModel& model, int64_t count) {
    const int64_t period = int64_t(model.divisor) * kSampleRate;
    if (period > 0) model.phase = (model.phase + (count % period) * kPhaseStep) % period;
    model.position = std::min(model.position + count, model.length);
}
