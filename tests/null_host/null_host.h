// SPDX-License-Identifier: GPL-2.0-or-later
// A host with nothing attached, for the fuzz targets and the tools: no
// display, no keys, a clock standing at midnight, and a virtual audio clock
// on which a wait for the speaker lasts no real time. Every entry the tone
// player begins is recorded.
#pragma once

#include <vector>

#include "services/machine_host.h"

// Thrown by the program's end in place of ending the process.
struct NullHostProgramEnded {
    int exitStatus;
};

// The tones and silences begun since the last clear, in order.
const std::vector<ToneEntry>& NullHostTones();
void NullHostClearTones();
