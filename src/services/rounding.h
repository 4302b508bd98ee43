// SPDX-License-Identifier: GPL-2.0-or-later
// The two ways a number becomes an integer in this system.
#pragma once

#include <cmath>
#include <cstdint>

// Every conversion to an integer: nearest, an exact half to the even
// neighbour (40.5 gives 40, 31.5 gives 32). Relies on the default rounding
// mode, which the program never changes.
inline double RoundHalfEven(double value) { return std::nearbyint(value); }

// The display rounding of formatted output: an exact half away from zero
// (12.5 gives 13, -2.5 gives -3), decided on the exact value of the number.
// Written out rather than std::round: mingw-w64's round gives 1 for the
// float just below 0.5. The fraction value - trunc(value) is exact, so the
// half is judged on the exact value; infinities and NaN come back as they
// are, an integral value unchanged.
inline double RoundHalfAway(double value) {
    const double whole = std::trunc(value);
    const double fraction = value - whole;
    if (fraction >= 0.5) return whole + 1.0;
    if (fraction <= -0.5) return whole - 1.0;
    return whole;
}
