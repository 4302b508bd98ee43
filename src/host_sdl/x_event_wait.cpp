// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/x_event_wait.h"

#ifdef ZIRK_HOST_X11

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

bool WaitForXEvent(SDL_Window* window, int wakeDescriptor, int timeoutMillis) {
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    // Events Xlib has read already would not show on the connection; this
    // also sends what is still buffered.
    if (XPending(display) > 0) return true;
    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeDescriptor, POLLIN, 0}};
    // An interrupted wait returns: the caller looks for the signal.
    poll(watched, wakeDescriptor >= 0 ? 2 : 1, timeoutMillis);
    if (wakeDescriptor >= 0 && (watched[1].revents & POLLIN) != 0) {
        char bytes[16];
        while (read(wakeDescriptor, bytes, sizeof bytes) > 0) {
        }
    }
    return true;
}

#else

bool WaitForXEvent(SDL_Window* /*window*/, int /*wakeDescriptor*/, int /*timeoutMillis*/) { return false; }

#endif
