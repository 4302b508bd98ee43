// SPDX-License-Identifier: GPL-2.0-or-later
// A game file that prints past the machine. Compiled as the core is, with
// the prelude in front, it must not build.
#include "game/level_table.h"

void ShowScaleFactor(int16_t difficulty) { std::printf("%g\n", double(ScaleFactorFor(difficulty))); }
