// SPDX-License-Identifier: GPL-2.0-or-later
// One game of eight mazes.
#pragma once

#include <cstdint>

// Difficulty 1..5 (the title menu passes 2); read only.
void PlayGame(int16_t& difficulty);
