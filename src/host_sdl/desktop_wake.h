// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's own wake-ups: the host may wait long for its next event on
// a still picture, so a chore that falls due meanwhile (a save, the end of
// the title's note, the next step of the pad mappings) asks an SDL timer to
// post an event of its own then.
#pragma once

#include <SDL.h>

#include <cstdint>

struct DesktopWake {
    Uint32 event = 0;          // the registered event type; 0: none could be had
    uint64_t atMillis = 0;     // the earliest wake asked for; 0: none
    uint64_t lostAfterMillis;  // a wake this long overdue was lost
};

// Registers the event; without one, WakeAt does nothing.
void OpenDesktopWake(DesktopWake& wake);

// Asks for a wake at when (SDL's ticks), now being now.
void WakeAt(DesktopWake& wake, uint64_t when, uint64_t now);

// True when event is the wake's own (then nothing else is to be done with it).
bool TakeWakeEvent(DesktopWake& wake, const SDL_Event& event, uint64_t now);

// How long until the wake asked for is due; -1 when none is.
int64_t UntilWake(const DesktopWake& wake, uint64_t now);
