// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's replays: every game recorded and kept at its tally, a
// replay from the command line played back in the window. The host's poll,
// clock and key intake call in here; the rest follows the game's
// notifications (HostGameStarted and the others in services/host.h).
#pragma once

#include <cstdint>
#include <string>

#include "host_common/replay_format.h"

// The game the program plays instead of the title menu's: at the real pace
// with its sound at speed 1, else the clock `speed` times faster, silent.
void SdlReplayLoad(Replay replay, int speed);
// A replay is loaded and its game not yet at its tally.
bool SdlReplayPlaying();

// At a poll's start: how long the host is to wait (taking events) before
// the poll is due at the replay's pace; 0 when it is due.
int64_t SdlReplayWaitBeforePollMicros();
// At a poll's start, once it is due: the replay's keys for it into the queue.
void SdlReplayPollBegins();
// At every poll's end.
void SdlReplayPollEnds();
// The longest the host may wait at the end of a poll so that the next comes
// at the replay's pace: wait itself when the replay does not mind.
int64_t SdlReplayCapWaitMicros(int64_t waitMicros);

// A key from the player, before it goes into the queue: false when it is
// not to go in (during playback a key only ends it: Esc, the rest nothing).
bool SdlReplayLetsKeyIn(const std::string& bytes);
// The key went into the queue.
void SdlReplayKeyWentIn(const std::string& bytes);

// The time of day to serve the game: the host's own (timeOfDay), or the
// replay's.
int32_t SdlReplayClockRead(int32_t timeOfDay);

// The host's time of day now, as served when no replay plays (sdl_host.cpp).
int32_t SdlHostTimeOfDay();
