// SPDX-License-Identifier: GPL-2.0-or-later
// How long the host may wait for events when the game polls and no key is
// pending. Pure arithmetic on times in microseconds of a steady clock, for
// the host and its tests.
//
// The game runs on the host's thread, so its picture can only change between
// two polls, and with no key and no sound only by reading the clock. In a
// level the one thing that moves is the running clock, about once a second:
// the host learns that period from the picture's changes and sleeps to just
// before the next one, then wakes right after each tick of the time of day
// (the game can see a new time only then) until the change comes. A picture
// that changes at no steady period and has stood still for a while (the
// title, a page, the tally) lets the host sleep long; a key ends any wait at
// once.
#pragma once

#include <cstdint>

// The last changes of the picture the host has seen, newest last.
struct PictureHistory {
    static constexpr int kKept = 3;
    int64_t changeMicros[kKept] = {};
    int count = 0;
    // The last change of any kind, a key's included: the picture is not
    // standing still (a key has just brought a new screen).
    bool anySeen = false;
    int64_t lastAnyMicros = 0;
};

// What the host knows at a poll.
struct PacingInput {
    int64_t nowMicros;
    // Until the time of day the game reads next changes its value.
    int64_t untilClockTickMicros;
    bool keyPending;  // keys are waiting in the type-ahead queue
    // No sound: at a poll the game waits for no tone. A tone under way (a
    // move's click) plays on the audio device's thread, or by the clock,
    // caught up at the next look whenever that comes.
};

// While a period is followed: the host starts looking this long before the
// next change is due (the time of day counts hundredths of a second, so
// the intervals between changes vary by a tick or so) ...
constexpr int64_t kPacingLeadMicros = 15000;
// ... and gives up on the period when no change came this long after it
// was due.
constexpr int64_t kPacingLateMicros = 40000;
// Intervals that agree this closely make a period; only intervals between
// these bounds count.
constexpr int64_t kPeriodToleranceMicros = 40000;
constexpr int64_t kShortestPeriodMicros = 200000;
constexpr int64_t kLongestPeriodMicros = 2000000;
// A picture that has not changed for this long, with no period to follow,
// is standing still ...
constexpr int64_t kStillPictureMicros = 1500000;
// ... and the host then waits up to this long for an event.
constexpr int64_t kStillWaitMicros = 500000;
// While the game waits for a tone the host wakes when its entry ends, to
// let the next begin or the game go on, but not sooner than this.
constexpr int64_t kSoundWaitMicros = 1000;
// Waking this long after a tick of the time of day leaves the tick behind.
constexpr int64_t kAfterTickMicros = 300;
// The time of day the game reads counts hundredths of a second.
constexpr int64_t kClockTickMicros = 10000;

// When a change of the picture was due: the start of the tick of the time
// of day in which the game handed it over (handedOverMicros, taken before
// it is presented; untilClockTickMicros, from then to the next tick). The
// game can only see a new time at a tick, so a change the clock brought
// came with that tick; what the present costs after it is no part of the
// period, nor is a wake-up a little after the tick.
int64_t ChangeDueMicros(int64_t handedOverMicros, int64_t untilClockTickMicros);

// The interval the picture has been changing at, 0 when there is none.
int64_t PicturePeriodMicros(const PictureHistory& history);

// Records a change of the picture due at nowMicros (ChangeDueMicros). A change a key brought (keyed: a key
// came since the game last polled) is no turnover of the clock and is left
// out, wherever it falls; so is any other change that comes between the
// turnovers while a period is followed. Either way the period stays.
void NotePictureChange(PictureHistory& history, int64_t nowMicros, bool keyed);

// The longest the host may wait for an event now, in microseconds (0: do
// not wait, only take what is pending).
int64_t PacingWaitMicros(const PictureHistory& history, const PacingInput& input);
