// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's replays: every game recorded, a recorded one played back.
#include "services/host.h"

void HostGameStarted(int16_t /*difficulty*/) {}
void HostLevelStarted(int16_t /*level*/) {}
void HostGameTally(const int32_t* /*levelTimes*/, int /*levelCount*/) {}
void HostGameEnded() {}
