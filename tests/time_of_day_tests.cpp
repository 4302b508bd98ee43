// SPDX-License-Identifier: GPL-2.0-or-later
// The hosts' time of day: the local time taken once and advanced by the
// steady clock, wrapping at midnight.
#include <gtest/gtest.h>

#include "services/time_of_day.h"

namespace {

constexpr int64_t kSecond = kMicrosPerSecond;
constexpr int64_t kSteadyAtStart = 5'000'000'000;  // a steady clock counts from some boot

struct Reading {
    const char* what;
    int64_t startOfDay;
    int64_t elapsed;
    int32_t centiseconds;
};

TEST(TimeOfDay, AdvancesByTheSteadyClockAndWrapsAtMidnight) {
    const Reading readings[] = {
        {"at start", 12 * 3600 * kSecond + 250'000, 0, 12 * 360000 + 25},
        {"a level later", 12 * 3600 * kSecond, 7 * kSecond + 129'999, 12 * 360000 + 712},
        {"across midnight", 86399 * kSecond + 500'000, kSecond, 50},
        {"the day's last hundredth", 86399 * kSecond, 999'999, 8639999},
        {"two days and a second on", 3600 * kSecond, 2 * kMicrosPerDay + kSecond, 360100},
        {"a steady reading before the start", 3600 * kSecond, -kSecond, 360000},
        {"a century of play", 0, 100LL * 365 * kMicrosPerDay + 90 * kSecond, 9000},
    };
    for (const Reading& reading : readings) {
        const TimeOfDayStart start{reading.startOfDay, kSteadyAtStart};
        EXPECT_EQ(TimeOfDayCentiseconds(start, kSteadyAtStart + reading.elapsed), reading.centiseconds)
            << reading.what;
    }
}

TEST(TimeOfDay, LocalTimeFromItsFields) {
    EXPECT_EQ(LocalMicrosSinceMidnight(0, 0, 0, 0), 0);
    EXPECT_EQ(LocalMicrosSinceMidnight(13, 45, 30, 250'000), (13 * 3600 + 45 * 60 + 30) * kSecond + 250'000);
    // A leap second stays in the day's last second.
    EXPECT_EQ(LocalMicrosSinceMidnight(23, 59, 60, 500'000), 86399 * kSecond + 500'000);
}

}  // namespace
