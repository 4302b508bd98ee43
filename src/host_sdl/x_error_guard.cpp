// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/x_error_guard.h"

#ifdef ZIRK_HOST_X11

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <cstring>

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

// The key code SDL gives a key of this X key symbol. SDL names most keys as
// X does; the few the game reads that it names otherwise are listed.
SDL_Keycode KeycodeOfSymbol(KeySym symbol) {
    const char* name = XKeysymToString(symbol);
    if (name == nullptr) return SDLK_UNKNOWN;
    static const struct {
        const char* x;
        const char* sdl;
    } kRenamed[] = {{"Prior", "PageUp"}, {"Next", "PageDown"}, {"KP_Enter", "Keypad Enter"}};
    for (const auto& renamed : kRenamed)
        if (std::strcmp(name, renamed.x) == 0) return SDL_GetKeyFromName(renamed.sdl);
    return SDL_GetKeyFromName(name);
}

void WatchKeysAtFocus() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

bool KeysDownAtFocus(const SDL_Event& event, std::vector<SDL_Keycode>& down) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return false;
    const SDL_SysWMmsg& message = *event.syswm.msg;
    if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != KeymapNotify) return false;
    const XKeymapEvent& keymap = message.msg.x11.event.xkeymap;
    down.clear();
    // The vector is laid out as XQueryKeymap's: a bit for each key code,
    // the first byte (codes 0 to 7, which no key has) left out.
    for (int keycode = 8; keycode < 256; ++keycode) {
        if ((keymap.key_vector[keycode / 8] & (1 << (keycode % 8))) == 0) continue;
        const SDL_Keycode key = KeycodeOfSymbol(XkbKeycodeToKeysym(keymap.display, KeyCode(keycode), 0, 0));
        if (key != SDLK_UNKNOWN) down.push_back(key);
    }
    return true;
}

#else

void WatchKeysAtFocus() {}
bool KeysDownAtFocus(const SDL_Event& /*event*/, std::vector<SDL_Keycode>& /*down*/) { return false; }

void InstallXErrorGuard() {}
void XErrorGuardEnding(SDL_Window* /*window*/) {}

#endif
