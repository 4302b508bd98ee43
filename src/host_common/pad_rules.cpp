// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/pad_rules.h"

// Turns stick positions into directions and times the repeats of a held one. StickDirection keeps
// no state, so the caller hands back its last result as previous. The other functions share a
// PadRepeat, whose times must all come from the same millisecond clock.
PadDirection StickDirection(int x, int y, PadDirection previous) {
    // How far the stick is pushed along each direction.
    struct Push {
        PadDirection direction;
        int amount;
    };
    const Push pushes[] = {{PadDirection::kUp, -y},
                           {PadDirection::kDown, y},
                           {PadDirection::kLeft, -x},
                           {PadDirection::kRight, x}};
    // Only a strictly larger push replaces best, so on an exact diagonal the earlier entry wins: x
    // and y both -20000 give kUp.
    Push best = pushes[0];
    int previousAmount = 0;
    for (const Push& push : pushes) {
        if (push.amount > best.amount) best = push;
        if (push.direction == previous) previousAmount = push.amount;
    }
    if (previous != PadDirection::kNone && previousAmount >= kStickRelease) {
        // With kRight held at 12000, a downward push of 17000 changes nothing, as 18000 is needed
        // to switch.
        const bool switches = best.direction != previous && best.amount >= kStickPress &&
                              best.amount >= previousAmount + kStickSwitchMargin;
        if (!switches) return previous;
    }
    return best.amount >= kStickPress ? best.direction : PadDirection::kNone;
}

void PadPressed(PadRepeat& repeat, PadDirection direction, uint64_t nowMillis) {
    repeat.held = direction;
    repeat.nextMillis = nowMillis + kPadRepeatDelayMillis;
}

void PadReleased(PadRepeat& repeat, PadDirection direction) {
    if (repeat.held == direction) repeat.held = PadDirection::kNone;
}

PadDirection PadRepeatDue(PadRepeat& repeat, uint64_t nowMillis, bool keyQueued) {
    if (repeat.held == PadDirection::kNone || nowMillis < repeat.nextMillis) return PadDirection::kNone;
    // The game has not taken the last key yet: the repeat waits for it.
    if (keyQueued) return PadDirection::kNone;
    // Counted from now, not from the missed time, so a late call yields one repeat and no burst:
    // due at 500 but asked at 620, the next comes at 670.
    repeat.nextMillis = nowMillis + kPadRepeatIntervalMillis;
    return repeat.held;
}

uint64_t PadNextRepeatMillis(const PadRepeat& repeat) {
    return repeat.held == PadDirection::kNone ? 0 : repeat.nextMillis;
}

uint64_t PadNextLookMillis(const PadRepeat& repeat, uint64_t nowMillis) {
    if (repeat.held == PadDirection::kNone) return 0;
    return repeat.nextMillis > nowMillis ? repeat.nextMillis : nowMillis + kPadRepeatRetryMillis;
}
