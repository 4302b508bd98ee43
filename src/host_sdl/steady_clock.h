// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop host's one steady clock, in microseconds: the pacing, the
// time of day and the speaker all count on it.
#pragma once

#include <chrono>
#include <cstdint>

inline int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
