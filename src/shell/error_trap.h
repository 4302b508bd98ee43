// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "services/run_time_error.h"

// The one place run-time errors end: tone, the German line with the number,
// program end. The number's line is also written outside the window, and
// for an error of a file a second line names it:
//   zirk: page hilfe.dat (PATH): REASON
[[noreturn]] void FatalErrorTrap(const RunTimeError& error);
[[noreturn]] void FatalErrorTrap(int16_t errorNumber);
