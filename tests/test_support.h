// SPDX-License-Identifier: GPL-2.0-or-later
// What the test suites and the fuzz targets share about run-time errors.
#pragma once

#include <cstdint>
#include <functional>

#include "services/run_time_error.h"

// The run-time error the call raises, with its path and reason where a file
// is behind it; number 0 when it raises none.
inline RunTimeError ErrorRaisedBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const RunTimeError& error) {
        return error;
    }
    return RunTimeError{0, {}, {}, {}};
}

// The number of the run-time error the call raises, 0 when none.
inline int16_t ErrorOf(const std::function<void()>& call) { return ErrorRaisedBy(call).number; }
