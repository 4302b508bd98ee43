// SPDX-License-Identifier: GPL-2.0-or-later
// The time-of-day clock in single precision.
#include <gtest/gtest.h>

#include "headless/headless_host.h"
#include "services/host.h"
#include "services/machine.h"

namespace {

constexpr int32_t kCentisecondsPerDay = 8640000;

void PollTimes(int count) {
    for (int i = 0; i < count; ++i) HostPoll();  // 1 ms of virtual time each
}

TEST(Clock, ReadsSecondsSinceMidnightRoundedToSinglePrecision) {
    // hours * 3600 + minutes * 60 + seconds + hundredths / 100, then the
    // nearest float: near 86400 floats lie 2^-7 apart, so 86399.99 becomes
    // 86399.9921875; near 45296 they lie 2^-8 apart, 45296.78 -> 45296.78125
    struct Case {
        int32_t centiseconds;
        float seconds;
    };
    for (const Case& c : {Case{kCentisecondsPerDay - 1, 86399.9921875f}, Case{1, 0.01f}, Case{0, 0.0f},
                          Case{12 * 360000, 43200.0f}, Case{4529678, 45296.78125f}}) {
        HeadlessReset(c.centiseconds);
        EXPECT_EQ(ClockSeconds(), c.seconds) << c.centiseconds;
    }
}

TEST(Clock, AdvancesInHundredthsAndRestartsAtMidnight) {
    // Given 23:59:59.99
    HeadlessReset(kCentisecondsPerDay - 1);
    // When 9 ms pass, still the same hundredth
    PollTimes(9);
    EXPECT_EQ(ClockSeconds(), 86399.9921875f);
    // a tenth millisecond reaches midnight: 0
    PollTimes(1);
    EXPECT_EQ(ClockSeconds(), 0.0f);
    // and 10 ms later a hundredth of a second after midnight
    PollTimes(10);
    EXPECT_EQ(ClockSeconds(), 0.01f);
}

TEST(Clock, FollowsTheVirtualClockAtNoon) {
    // 12:00:00.00 plus 10 ms is 43200.01, whose nearest float is
    // 11059203 * 2^-8 = 43200.01171875
    HeadlessReset();
    PollTimes(10);
    EXPECT_EQ(ClockSeconds(), 43200.01171875f);
}

}  // namespace
