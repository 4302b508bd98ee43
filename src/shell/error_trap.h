// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// The one place run-time errors end: tone, the German line with the number,
// program end.
[[noreturn]] void FatalErrorTrap(int16_t errorNumber);
