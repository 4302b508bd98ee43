// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_pacing.h"

#include <algorithm>

namespace {

// Decides how long the host may sleep between polls from a short history of picture changes. Each
// change is first dated back to its clock tick and then noted; three noted changes at nearly equal
// intervals give a period, and the wait is reckoned from the last change plus that period. Without
// a usable period the wait depends on how recently anything changed. LastChange needs at least one
// noted change, which a period above 0 guarantees.
int64_t LastChange(const PictureHistory& history) { return history.changeMicros[history.count - 1]; }

bool PeriodLike(int64_t interval) {
    return interval >= kShortestPeriodMicros && interval <= kLongestPeriodMicros;
}

// Waking just after the time of day's next tick: the first moment the game
// can see a new time.
int64_t UntilAfterTick(const PacingInput& input) {
    return std::max<int64_t>(0, input.untilClockTickMicros) + kAfterTickMicros;
}

// How long the picture can stay as it is.
int64_t PictureWaitMicros(const PictureHistory& history, const PacingInput& input) {
    const int64_t period = PicturePeriodMicros(history);
    if (period > 0) {
        const int64_t due = LastChange(history) + period;
        // With the last change at 2000000 and a period of 1000000, the next is due at 3000000; at
        // 2400000 the wait is 585000, ending 15000 early.
        if (input.nowMicros < due - kPacingLeadMicros) return due - kPacingLeadMicros - input.nowMicros;
        if (input.nowMicros <= due + kPacingLateMicros) return UntilAfterTick(input);
        // Late: the period has ended (a new screen, the level left).
    }
    if (!history.anySeen || input.nowMicros - history.lastAnyMicros >= kStillPictureMicros) {
        return kStillWaitMicros;
    }
    return UntilAfterTick(input);
}

}  // namespace

int64_t ChangeDueMicros(int64_t handedOverMicros, int64_t untilClockTickMicros) {
    // Handed over at 1003200 with 6800 left to the tick, the change is 3200 into its tick and was
    // due at 1000000.
    const int64_t intoTick =
        kClockTickMicros - std::clamp<int64_t>(untilClockTickMicros, 1, kClockTickMicros);
    return handedOverMicros - intoTick;
}

int64_t PicturePeriodMicros(const PictureHistory& history) {
    if (history.count < PictureHistory::kKept) return 0;
    const int64_t first = history.changeMicros[1] - history.changeMicros[0];
    const int64_t second = history.changeMicros[2] - history.changeMicros[1];
    if (!PeriodLike(first) || !PeriodLike(second)) return 0;
    // Intervals of 1010000 and 990000 differ by 20000, within the tolerance, and give 1000000.
    if (first - second > kPeriodToleranceMicros || second - first > kPeriodToleranceMicros) return 0;
    return (first + second) / 2;
}

void NotePictureChange(PictureHistory& history, int64_t nowMicros, bool keyed) {
    history.anySeen = true;
    history.lastAnyMicros = nowMicros;
    if (keyed) return;
    const int64_t period = PicturePeriodMicros(history);
    if (period > 0 && nowMicros < LastChange(history) + period - kPacingLeadMicros) return;
    if (history.count == PictureHistory::kKept) {
        // The oldest change drops out; copying towards the front is sound although the ranges
        // overlap.
        std::copy(history.changeMicros + 1, history.changeMicros + PictureHistory::kKept,
                  history.changeMicros);
        --history.count;
    }
    history.changeMicros[history.count++] = nowMicros;
}

int64_t PacingWaitMicros(const PictureHistory& history, const PacingInput& input) {
    if (input.keyPending) return 0;
    return PictureWaitMicros(history, input);
}
