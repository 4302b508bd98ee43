// SPDX-License-Identifier: GPL-2.0-or-later
// What a game controller's stick and held directions mean, whatever reads
// the pad: the stick's dead zone and hysteresis, and a held direction's
// repeat, as a held key's. The hosts only read the device and hand the
// directions over.
#pragma once

#include <cstdint>

enum class PadDirection { kNone, kUp, kDown, kLeft, kRight };

// The left stick's direction with a dead zone and hysteresis: a direction
// starts when the stick is pushed past kStickPress along it (the larger
// axis wins) and lasts until it falls back under kStickRelease, or another
// direction is pushed clearly further. A resting or drifting stick gives
// kNone. Axes run from -32768 to 32767, y growing downwards.
constexpr int kStickPress = 16000;
constexpr int kStickRelease = 10000;
constexpr int kStickSwitchMargin = 6000;
PadDirection StickDirection(int x, int y, PadDirection previous);

// A held direction repeats as a held key does: first at once, again after
// the delay, then at the interval. A repeat waits while the type-ahead
// queue still holds a key, so letting go stops the marker where it is
// instead of running off the queued presses.
constexpr uint64_t kPadRepeatDelayMillis = 500;
constexpr uint64_t kPadRepeatIntervalMillis = 50;

// The direction that repeats: the last one pressed, while it is held.
struct PadRepeat {
    PadDirection held = PadDirection::kNone;
    uint64_t nextMillis = 0;
};

// A direction pressed at nowMillis: its own key goes at once (the caller's),
// its repeat after the delay.
void PadPressed(PadRepeat& repeat, PadDirection direction, uint64_t nowMillis);
// A direction let go: the repeat stops if it was that one.
void PadReleased(PadRepeat& repeat, PadDirection direction);
// The held direction when its repeat is due by nowMillis and no key is
// queued (the next one is then due an interval later); kNone otherwise.
PadDirection PadRepeatDue(PadRepeat& repeat, uint64_t nowMillis, bool keyQueued);
// When the next repeat is due; 0 when nothing is held.
uint64_t PadNextRepeatMillis(const PadRepeat& repeat);

// A host that looks at the repeat by a timer of its own (the browser's
// page) looks again at this time: when the next repeat is due, or, when one
// is due already and a queued key holds it back, a short while on; 0 when
// nothing is held.
constexpr uint64_t kPadRepeatRetryMillis = 10;
uint64_t PadNextLookMillis(const PadRepeat& repeat, uint64_t nowMillis);
