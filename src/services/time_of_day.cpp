// SPDX-License-Identifier: GPL-2.0-or-later
#include "services/time_of_day.h"

#include <algorithm>

int64_t LocalMicrosSinceMidnight(int hour, int minute, int second, int64_t microsIntoSecond) {
    const int64_t seconds = std::min<int64_t>(86399, (int64_t(hour) * 60 + minute) * 60 + second);
    return std::clamp<int64_t>(seconds * kMicrosPerSecond + microsIntoSecond, 0, kMicrosPerDay - 1);
}

int32_t TimeOfDayCentiseconds(const TimeOfDayStart& start, int64_t steadyMicros) {
    const int64_t elapsed = std::max<int64_t>(0, steadyMicros - start.steadyMicros);
    const int64_t startOfDay = std::clamp<int64_t>(start.microsSinceMidnight, 0, kMicrosPerDay - 1);
    // Elapsed time is folded to below a day first, so that no sum can overflow.
    const int64_t micros = (startOfDay + elapsed % kMicrosPerDay) % kMicrosPerDay;
    return static_cast<int32_t>(micros / 10000);
}
