// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_video_start.h"

#include <SDL.h>

#include <cstring>
#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "host_sdl/x_error_guard.h"

namespace {

bool UserChoseDriver() {
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return requested != nullptr && requested[0] != '\0';
}

// SDL falls back to a window-less video driver when no display can be
// reached; that is no display for a game, unless the user chose it.
bool IsWindowlessDriver(const char* driver) {
    if (driver == nullptr) return true;
    if (UserChoseDriver()) return false;
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Without a runtime directory no Wayland compositor can be reached, and
// probing for one only puts a library's complaint on stderr.
[[maybe_unused]] bool WaylandUnreachable() {
    return SDL_getenv("WAYLAND_DISPLAY") == nullptr && SDL_getenv("XDG_RUNTIME_DIR") == nullptr;
}

std::string DisplayNote() {
    const char* x11Display = SDL_getenv("DISPLAY");
    if (x11Display == nullptr || x11Display[0] == '\0') return " (DISPLAY is not set)";
    return std::string(" (DISPLAY=") + x11Display + " cannot be reached)";
}

// Too few file descriptors are left for a display's connections (and the
// libraries its driver loads): then that is the reason, not the display.
std::string DescriptorShortage() {
#if defined(__unix__) || defined(__APPLE__)
    constexpr int kWanted = 8;
    int opened[kWanted];
    int count = 0;
    bool exhausted = false;
    for (; count < kWanted; ++count) {
        opened[count] = dup(STDERR_FILENO);
        if (opened[count] < 0) {
            exhausted = errno == EMFILE || errno == ENFILE;
            break;
        }
    }
    for (int i = 0; i < count; ++i) close(opened[i]);
    if (!exhausted) return "";
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        return "too few file descriptors are left (the limit of open files is " +
               std::to_string(limit.rlim_cur) + ")";
    }
    return "too few file descriptors are left";
#else
    return "";
#endif
}

// A list of driver names, or "" for SDL's own order.
[[maybe_unused]] bool InitialiseWith(const char* drivers) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

bool StartVideo(std::string& reason) {
    InstallXErrorGuard();
    if (UserChoseDriver()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            reason = SDL_GetError();
            return false;
        }
        WatchKeysAtFocus();
        return true;
    }
#if defined(__unix__) && !defined(__APPLE__)
    if (InitialiseWith("x11")) {
        WatchKeysAtFocus();
        return true;
    }
    const std::string x11Error = SDL_GetError();
    const bool started = InitialiseWith(WaylandUnreachable() ? "kmsdrm,offscreen" : "");
#else
    const std::string x11Error;
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
#endif
    if (started && !IsWindowlessDriver(SDL_GetCurrentVideoDriver())) {
        WatchKeysAtFocus();
        return true;
    }
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    reason = DescriptorShortage();
    if (!reason.empty()) return false;
    reason = (x11Error.empty() ? std::string("no display found") : x11Error) + DisplayNote();
    return false;
}
