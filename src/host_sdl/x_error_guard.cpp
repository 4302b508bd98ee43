// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/x_error_guard.h"

#ifdef ZIRK_HOST_X11

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>

namespace {

XErrorHandler previousHandler = nullptr;
// SDL's connections are read on the game's thread, but a wake-up's error
// may come in on the other one, so the window is kept where either sees it.
std::atomic<unsigned long> endingWindow{0};

int GuardError(Display* display, XErrorEvent* error) {
    const unsigned long window = endingWindow.load(std::memory_order_acquire);
    if (window != 0 && error->error_code == BadWindow && error->request_code == X_SendEvent &&
        error->resourceid == window) {
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void InstallXErrorGuard() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    previousHandler = XSetErrorHandler(GuardError);
}

void XErrorGuardEnding(SDL_Window* window) {
    if (window == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    endingWindow.store(info.info.x11.window, std::memory_order_release);
}

#else

void InstallXErrorGuard() {}
void XErrorGuardEnding(SDL_Window* /*window*/) {}

#endif
