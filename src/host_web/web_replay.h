// SPDX-License-Identifier: GPL-2.0-or-later
// The page's replays: every game recorded, the last finished one kept in
// the page's storage and shared as a link; a replay in the page's address,
// or a .zrp file dropped on the page, played back. web_host.cpp calls these
// at its poll, its waits, its keys and its clock.
#pragma once

#include <cstdint>
#include <string>

// At the program's start: a replay in the page's address is made ready to
// play (its game starts from the title at once), a bad one said in a line.
void WebReplayBegin();
// Around each poll of the keyboard: the recorded keys due go in, the poll
// keeps the replay's pace, a dropped file is taken.
void WebReplayPollBegins();
void WebReplayPollEnds();
// The poll's wait while a replay plays: no longer than its next poll is
// due; -1 for no wait at all (the replay is behind and the browser had its
// turn a moment ago).
int WebReplayCapWait(int millis);
// The player's keys do nothing during playback but Esc, which ends it.
bool WebReplayLetsKeyIn(const std::string& bytes);
void WebReplayKeyWentIn(const std::string& bytes, int32_t timeOfDay);
// The clock the game reads, from the host's own.
int32_t WebReplayClockRead(int32_t timeOfDay);
// How many times faster than the real pace the clock runs (1 but while a
// replay plays at a speed the link asked for).
int WebReplaySpeed();
