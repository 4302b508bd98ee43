// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/desktop_wake.h"

#include <algorithm>

namespace {

Uint32 wakeEventType = 0;

Uint32 PostWake(Uint32 /*interval*/, void* /*unused*/) {
    SDL_Event event{};
    event.type = wakeEventType;
    SDL_PushEvent(&event);
    return 0;  // once
}

}  // namespace

void OpenDesktopWake(DesktopWake& wake) {
    const Uint32 type = SDL_RegisterEvents(1);
    wake.event = type != static_cast<Uint32>(-1) ? type : 0;
    wakeEventType = wake.event;
}

void WakeAt(DesktopWake& wake, uint64_t when, uint64_t now) {
    if (wake.event == 0) return;
    // An earlier wake still to come does for this one too (it is asked
    // again then); one long overdue was lost.
    const uint64_t pending = wake.atMillis;
    if (pending != 0 && pending <= when && pending + wake.lostAfterMillis > now) return;
    wake.atMillis = when;
    SDL_AddTimer(static_cast<Uint32>(std::max<uint64_t>(1, when - now)), PostWake, nullptr);
}

bool TakeWakeEvent(DesktopWake& wake, const SDL_Event& event, uint64_t now) {
    if (wake.event == 0 || event.type != wake.event) return false;
    if (now >= wake.atMillis) wake.atMillis = 0;
    return true;
}

int64_t UntilWake(const DesktopWake& wake, uint64_t now) {
    if (wake.atMillis == 0 || wake.atMillis + wake.lostAfterMillis <= now) return -1;
    return wake.atMillis > now ? int64_t(wake.atMillis - now) : 0;
}
