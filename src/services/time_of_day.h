// SPDX-License-Identifier: GPL-2.0-or-later
// The time of day a host gives the machine's clock: the local time of day
// read once, at start, and from then on advanced by a steady clock. A step
// of the system clock or a change of time zone or daylight-saving time
// after the start moves no level time; midnight still wraps the clock to 0.
// Both hosts form their clock readings here, each from its own two readings.
#pragma once

#include <cstdint>

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

// The two readings taken at start.
struct TimeOfDayStart {
    int64_t microsSinceMidnight;  // local time of day, 0 .. kMicrosPerDay - 1
    int64_t steadyMicros;         // the steady clock at the same moment
};

// The local time of day from its broken-down fields; a leap second (60)
// stays in the day's last second.
int64_t LocalMicrosSinceMidnight(int hour, int minute, int second, int64_t microsIntoSecond);

// Hundredths of a second since midnight at the steady reading. A reading
// before the start counts as the start.
int32_t TimeOfDayCentiseconds(const TimeOfDayStart& start, int64_t steadyMicros);
