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
inline double RoundHalfAway(double value) { return std::round(value); }
