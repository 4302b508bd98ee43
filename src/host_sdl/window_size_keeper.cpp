// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/window_size_keeper.h"

#include <algorithm>

bool KeepWindowSize(SDL_Window* window, const SDL_WindowEvent& event, WindowSizeMemory& memory,
                    bool& fullscreen, DesktopSettings& settings) {
    bool changed = false;
    const Uint32 flags = SDL_GetWindowFlags(window);
    const bool nowFullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    if (nowFullscreen != fullscreen) {
        // Once the window is open only the player changes it (Alt+Enter, or
        // the desktop's own key).
        fullscreen = nowFullscreen;
        settings.fullscreen = nowFullscreen;
        changed = true;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // RESIZED is the player's or the window manager's doing, not the host's.
    const bool resized = event.event == SDL_WINDOWEVENT_RESIZED && width >= kSettingsMinWindowWidth &&
                         height >= kSettingsMinWindowHeight && width <= kSettingsMaxWindowSide &&
                         height <= kSettingsMaxWindowSide;
    const WindowSizeRequest request = SeeWindow(memory, nowFullscreen, (flags & SDL_WINDOW_MAXIMIZED) != 0,
                                                resized, width, height, SDL_GetTicks64());
    if (request.width > 0) {
        // Within the usable area, as at the start; the memory keeps the
        // player's own size for a larger screen.
        SDL_Rect usable{0, 0, request.width, request.height};
        SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable);
        SDL_SetWindowSize(window, std::min(request.width, usable.w), std::min(request.height, usable.h));
    }
    if (memory.width != settings.windowWidth || memory.height != settings.windowHeight) {
        settings.windowWidth = memory.width;
        settings.windowHeight = memory.height;
        changed = true;
    }
    return changed;
}

void RestoreWindowSize(SDL_Window* window, const DesktopSettings& settings, int askedScale) {
    if (askedScale != 0 || settings.windowWidth == 0 || settings.windowHeight == 0) return;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowSize(window, settings.windowWidth, settings.windowHeight);
        return;
    }
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable) != 0) return;
    const int width = std::min(settings.windowWidth, usable.w);
    const int height = std::min(settings.windowHeight, usable.h);
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, usable.x + (usable.w - width) / 2, usable.y + (usable.h - height) / 2);
}
