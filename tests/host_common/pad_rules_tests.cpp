// SPDX-License-Identifier: GPL-2.0-or-later
// A pad's stick and held directions as keys: the dead zone, the
// hysteresis and the repeat of a held key.
#include "host_common/pad_rules.h"

#include <gtest/gtest.h>

namespace {

struct StickCase {
    int x;
    int y;
    PadDirection previous;
    PadDirection expected;
};

TEST(StickDirection, DeadZoneAndHysteresis) {
    using D = PadDirection;
    const StickCase cases[] = {
        // At rest, drifting, pushed a little: nothing.
        {0, 0, D::kNone, D::kNone},
        {3000, -2500, D::kNone, D::kNone},
        {kStickPress - 1, 0, D::kNone, D::kNone},
        // Past the press threshold: the larger axis wins; y grows downwards.
        {kStickPress, 0, D::kNone, D::kRight},
        {-20000, 0, D::kNone, D::kLeft},
        {0, -20000, D::kNone, D::kUp},
        {12000, 25000, D::kNone, D::kDown},
        {-32768, 0, D::kNone, D::kLeft},
        // A held direction lasts down to the release threshold...
        {kStickRelease, 0, D::kRight, D::kRight},
        {kStickRelease - 1, 0, D::kRight, D::kNone},
        // ...and through a diagonal, until another direction is clearly further.
        {20000, -24000, D::kRight, D::kRight},
        {20000, -26000, D::kRight, D::kUp},
        // Let go of one direction and push another at once.
        {0, 30000, D::kRight, D::kDown},
    };
    for (const StickCase& c : cases) {
        EXPECT_EQ(StickDirection(c.x, c.y, c.previous), c.expected)
            << c.x << ", " << c.y << " from " << static_cast<int>(c.previous);
    }
}

TEST(PadRepeat, AtOnceThenAfterTheDelayThenAtTheIntervalWhileNothingIsQueued) {
    using D = PadDirection;
    PadRepeat repeat;
    EXPECT_EQ(PadRepeatDue(repeat, 1000, false), D::kNone);
    PadPressed(repeat, D::kLeft, 1000);
    EXPECT_EQ(PadNextRepeatMillis(repeat), 1000 + kPadRepeatDelayMillis);
    EXPECT_EQ(PadRepeatDue(repeat, 1000 + kPadRepeatDelayMillis - 1, false), D::kNone);
    EXPECT_EQ(PadNextLookMillis(repeat, 1200), 1000 + kPadRepeatDelayMillis);
    // Due, but a key still queued holds it back until the game took it; a
    // timer looks again 10 ms on.
    EXPECT_EQ(PadRepeatDue(repeat, 1000 + kPadRepeatDelayMillis, true), D::kNone);
    EXPECT_EQ(PadNextLookMillis(repeat, 1000 + kPadRepeatDelayMillis), 1000 + kPadRepeatDelayMillis + 10);
    EXPECT_EQ(PadRepeatDue(repeat, 1000 + kPadRepeatDelayMillis + 7, false), D::kLeft);
    EXPECT_EQ(PadNextRepeatMillis(repeat), 1000 + kPadRepeatDelayMillis + 7 + kPadRepeatIntervalMillis);
    EXPECT_EQ(PadRepeatDue(repeat, PadNextRepeatMillis(repeat) - 1, false), D::kNone);
    EXPECT_EQ(PadRepeatDue(repeat, PadNextRepeatMillis(repeat), false), D::kLeft);
    // Letting go of another direction changes nothing; of this one, stops it.
    PadReleased(repeat, D::kUp);
    EXPECT_NE(PadNextRepeatMillis(repeat), 0u);
    PadReleased(repeat, D::kLeft);
    EXPECT_EQ(PadNextRepeatMillis(repeat), 0u);
    EXPECT_EQ(PadNextLookMillis(repeat, 5000), 0u);
    EXPECT_EQ(PadRepeatDue(repeat, 1000000, false), D::kNone);
}

}  // namespace
