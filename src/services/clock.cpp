// SPDX-License-Identifier: GPL-2.0-or-later
// The time-of-day clock.
#include "services/host.h"
#include "services/machine.h"

float ClockSeconds() {
    const int32_t centiseconds = HostTimeOfDayCentiseconds();
    // The double quotient is the nearest double to the exact value; the float
    // conversion then gives the single-precision number the clock shows.
    return static_cast<float>(centiseconds / 100.0);
}
