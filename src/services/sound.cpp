// SPDX-License-Identifier: GPL-2.0-or-later
// The tone queue and its player. The program thread appends tones and
// silences; the player takes them in order as the audio stream runs, on the
// audio thread, or on the program thread when the host has no audio device.
#include <algorithm>
#include <mutex>
#include <string_view>
#include <vector>

#include "services/host.h"
#include "services/machine_host.h"
#include "services/rounding.h"
#include "services/run_time_error.h"
#include "services/speaker_model.h"
#include "services/unit_reset.h"

namespace {

// The queue holds a tune's notes with their rests; a longer tune is fed in
// as the player makes room.
constexpr int kQueueCapacity = 64;
constexpr int32_t kMaxUnits = 65535;
constexpr double kMaxTicks = 65535;
constexpr int32_t kUnitsPerTick = 22;
constexpr int16_t kLowestFrequency = 37;

struct TonePlayer {
    ToneEntry queue[kQueueCapacity] = {};
    int head = 0;
    int count = 0;
    int64_t begun = 0;  // entries taken from the queue since the last stop
    bool playing = false;
    ToneEntry current = {};
    int64_t framesLeft = 0;
    SpeakerModel speaker;
};

// The queue is shared with the audio thread of a host that has one. A
// build without threads (the page's) has nobody to wait for, and the
// library's lock would bring its system errors and their messages along
// (a tenth of the page's module).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
struct PlayerMutex {
    void lock() {}
    void unlock() {}
};
#else
using PlayerMutex = std::mutex;
#endif
PlayerMutex playerMutex;
TonePlayer player;  // guarded by playerMutex

bool QueueFull() {
    const std::lock_guard<PlayerMutex> lock(playerMutex);
    return player.count == kQueueCapacity;
}

// Called with the lock held: begins the next queued entry if nothing plays.
// True when an entry began.
bool BeginNextEntry() {
    if (player.playing || player.count == 0) return false;
    player.current = player.queue[player.head];
    player.head = (player.head + 1) % kQueueCapacity;
    --player.count;
    ++player.begun;
    player.playing = true;
    player.framesLeft = SoundUnitsToSamples(player.current.units);
    SpeakerStart(player.speaker, player.current.divisor, player.framesLeft);
    return true;
}

// Called with the lock held: the current entry has played so many frames.
void FinishFrames(int64_t frames) {
    player.framesLeft -= frames;
    if (player.framesLeft == 0) player.playing = false;
}

// Appends an entry. A player standing idle begins it at once, so the tone
// has started when the caller goes on.
void Enqueue(const ToneEntry& entry) {
    bool began = false;
    ToneEntry current{};
    {
        const std::lock_guard<PlayerMutex> lock(playerMutex);
        player.queue[(player.head + player.count) % kQueueCapacity] = entry;
        ++player.count;
        began = BeginNextEntry();
        current = player.current;
    }
    if (began) HostToneStarted(current);
}

void ClearPlayer() {
    const std::lock_guard<PlayerMutex> lock(playerMutex);
    player = TonePlayer{};
}

// The player takes so many frames of the queue, rendering them into the
// samples, or passing them by unheard when there are none.
void RunPlayer(int16_t* samples, int64_t frameCount) {
    int64_t done = 0;
    while (done < frameCount) {
        bool began = false;
        ToneEntry entry{};
        {
            const std::lock_guard<PlayerMutex> lock(playerMutex);
            began = BeginNextEntry();
            entry = player.current;
            if (!player.playing) {
                if (samples != nullptr) std::fill(samples + done, samples + frameCount, int16_t{0});
                done = frameCount;
            } else {
                const int64_t frames = std::min(frameCount - done, player.framesLeft);
                if (samples != nullptr) {
                    SpeakerRender(player.speaker, samples + done, frames);
                } else {
                    SpeakerSkip(player.speaker, frames);
                }
                FinishFrames(frames);
                done += frames;
            }
        }
        // Outside the lock: the host may do what it likes with the news.
        if (began) HostToneStarted(entry);
    }
}

void WaitWhileBusy() {
    while (SoundBusy()) HostWaitForSound();
}

// ---- music text -------------------------------------------------------------

constexpr int kTempo = 120;                     // quarter notes per minute
constexpr int32_t kUnitsPerWholeAtOne = 96000;  // units of a whole note at tempo 1
// Octave 6 from C to B, in Hz.
constexpr int32_t kOctaveSixHz[12] = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
// Semitones of the note letters A to G above C.
constexpr int kLetterSemitone[7] = {9, 11, 0, 2, 4, 5, 7};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct MusicReader {
    std::string_view text;
    size_t at = 0;

    void SkipBlanks() {
        while (at < text.size() && text[at] == ' ') ++at;
    }
    // The number behind a command, in the range given, else error 5.
    int Number(int lowest, int highest) {
        SkipBlanks();
        if (at >= text.size() || !IsDigit(text[at])) RaiseRunTimeError(kErrorIllegalFunctionCall);
        int value = 0;
        while (at < text.size() && IsDigit(text[at])) {
            value = std::min(value * 10 + (text[at] - '0'), highest + 1);  // no overflow on long digit runs
            ++at;
        }
        if (value < lowest || value > highest) RaiseRunTimeError(kErrorIllegalFunctionCall);
        return value;
    }
};

int16_t NoteFrequency(int semitone, int octave) {
    // Octave 6 halved once per octave below it, an exact half rounded up.
    const int shift = 6 - octave;
    const int32_t hz = kOctaveSixHz[semitone];
    return static_cast<int16_t>(shift == 0 ? hz : (hz + (1 << (shift - 1))) >> shift);
}

// The whole text is read before anything sounds, so a bad text plays
// nothing: the tones and rests it gives, in order.
std::vector<ToneEntry> ReadMusic(std::string_view text) {
    std::vector<ToneEntry> entries;
    MusicReader reader{text};
    int octave = 4;
    int length = 4;
    for (;;) {
        reader.SkipBlanks();
        if (reader.at >= text.size()) break;
        const char command = Upper(text[reader.at++]);
        if (command == 'O') {
            octave = reader.Number(0, 6);
        } else if (command == 'L') {
            length = reader.Number(1, 64);
        } else if (command >= 'A' && command <= 'G') {
            const int32_t units = kUnitsPerWholeAtOne / (kTempo * length);
            const int32_t toneUnits = std::max(7 * units / 8, 1);
            const int32_t restUnits = units / 8;
            const int16_t frequency = NoteFrequency(kLetterSemitone[command - 'A'], octave);
            entries.push_back({kSpeakerClockHz / frequency, toneUnits});
            if (restUnits > 0) entries.push_back({0, restUnits});
        } else {
            RaiseRunTimeError(kErrorIllegalFunctionCall);
        }
    }
    return entries;
}

}  // namespace

int64_t SoundUnitsToSamples(int64_t units) {
    // A unit is 65536 / (1193180 * 22) s: exactly 48000 * 65536 / 26249960
    // samples (about 119.84), rounded to the nearest sample.
    constexpr int64_t numerator = int64_t(kSampleRate) * 65536;
    constexpr int64_t denominator = int64_t(kSpeakerClockHz) * kUnitsPerTick;
    if (units <= 0) return 0;
    return (units * numerator + denominator / 2) / denominator;
}

void PlayTone(int16_t frequency, float ticks) {
    if (frequency < 0 || (frequency > 0 && frequency < kLowestFrequency)) {
        RaiseRunTimeError(kErrorIllegalFunctionCall);
    }
    if (!(ticks >= 0.0f)) RaiseRunTimeError(kErrorIllegalFunctionCall);
    if (ticks == 0.0f) {
        SoundStop();
        return;
    }
    if (RoundHalfEven(ticks) > kMaxTicks) RaiseRunTimeError(kErrorIllegalFunctionCall);
    // ticks * 22 is exact in double precision. From 2978.9 ticks on the
    // units no longer fit and the tone plays the longest it can.
    const double units = std::min(RoundHalfEven(double(ticks) * kUnitsPerTick), double(kMaxUnits));
    if (units == 0) return;  // too short to sound: nothing at all
    const int32_t divisor = frequency == 0 ? 0 : kSpeakerClockHz / frequency;
    WaitWhileBusy();
    Enqueue({divisor, static_cast<int32_t>(units)});
}

void PlayMusic(std::string_view text) {
    for (const ToneEntry& entry : ReadMusic(text)) {
        while (QueueFull()) HostWaitForSound();
        Enqueue(entry);
    }
    WaitWhileBusy();
}

void SoundRender(int16_t* samples, int frameCount) { RunPlayer(samples, frameCount); }

void SoundAdvance(int64_t frameCount) { RunPlayer(nullptr, frameCount); }

bool SoundBusy() {
    const std::lock_guard<PlayerMutex> lock(playerMutex);
    return player.playing || player.count > 0;
}

int64_t SoundFramesToNextChange() {
    const std::lock_guard<PlayerMutex> lock(playerMutex);
    if (player.playing) return player.framesLeft;
    // An entry waiting to begin plays whole from the next frame on.
    if (player.count > 0) return SoundUnitsToSamples(player.queue[player.head].units);
    return 0;
}

int64_t SoundEntriesBegun() {
    const std::lock_guard<PlayerMutex> lock(playerMutex);
    return player.begun;
}

bool SoundQueuedEntry(int64_t number, ToneEntry& entry) {
    const std::lock_guard<PlayerMutex> lock(playerMutex);
    const int64_t place = number - player.begun;
    if (place == -1 && player.playing) {
        entry = player.current;
        return true;
    }
    if (place < 0 || place >= player.count) return false;
    entry = player.queue[(player.head + place) % kQueueCapacity];
    return true;
}

void SoundStop() { ClearPlayer(); }

void ResetSoundUnit() { ClearPlayer(); }
