// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the SDL host paces the game's polling loops. The game always is;
// the benchmark builds one with -DZIRK_HOST_PACING=OFF to measure what the
// pacing saves. Unpaced, every wait of the host is zero: a poll only looks
// for events and a sound wait spins.
#pragma once

#ifndef ZIRK_HOST_PACING
#define ZIRK_HOST_PACING 1
#endif

// A wait of the host's polling loops, in milliseconds.
constexpr int Paced(int waitMillis) { return ZIRK_HOST_PACING ? waitMillis : 0; }
