// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_desktop.h"

#include <filesystem>
#include <vector>

#include "host_sdl/host_options.h"
#include "host_sdl/sdl_gamepad.h"
#include "host_sdl/sdl_host_keys.h"
#include "host_sdl/sdl_icon.h"
#include "services/host.h"

namespace {

constexpr const char* kWindowTitle = "ZIRK 1.0";
// A note in the title stays this long.
constexpr uint64_t kTitleNoteMillis = 4000;
// Settings are saved once they have stood this long (a window being resized
// changes its size many times a second).
constexpr uint64_t kSettleMillis = 1000;

struct Desktop {
    SettingsFile settings;
    Gamepads gamepads;
    bool gamepadSupport = false;
    SDL_Window* window = nullptr;
    bool muted = false;
    bool focused = true;
    bool fullscreen = false;
    bool settingsChanged = false;
    uint64_t settingsChangedMillis = 0;
    uint64_t titleNoteUntilMillis = 0;
};

Desktop desktop;

void Report(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) HostReportLine(line);
}

void SettingsChanged() {
    desktop.settingsChanged = true;
    desktop.settingsChangedMillis = SDL_GetTicks64();
}

void ShowTitleNote(const std::string& note) {
    if (desktop.window == nullptr) return;
    SDL_SetWindowTitle(desktop.window, (std::string(kWindowTitle) + " \xE2\x80\x94 " + note).c_str());
    desktop.titleNoteUntilMillis = SDL_GetTicks64() + kTitleNoteMillis;
}

void SaveSettings() {
    desktop.settingsChanged = false;
    std::string warning;
    // A failed write is reported once; the next change tries again.
    if (!SaveSettingsIfChanged(desktop.settings, warning)) HostReportLine(warning);
}

// In full screen the pointer would only stand in the picture.
void ShowPointer() { SDL_ShowCursor(desktop.fullscreen ? SDL_DISABLE : SDL_ENABLE); }

void WindowChanged(const SDL_WindowEvent& event) {
    if (desktop.window == nullptr || event.windowID != SDL_GetWindowID(desktop.window)) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            desktop.focused = true;
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            desktop.focused = false;
            return;
        default:
            break;
    }
    const Uint32 flags = SDL_GetWindowFlags(desktop.window);
    const bool fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullscreen != desktop.fullscreen) {
        // Only the player (Alt+Enter, or the desktop's own key) changes it
        // once the window is open.
        desktop.fullscreen = fullscreen;
        desktop.settings.current.fullscreen = fullscreen;
        SettingsChanged();
        ShowPointer();
    }
    if (event.event == SDL_WINDOWEVENT_RESIZED && !fullscreen && !(flags & SDL_WINDOW_MAXIMIZED)) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(desktop.window, &width, &height);
        if (width >= kSettingsMinWindowWidth && height >= kSettingsMinWindowHeight &&
            width <= kSettingsMaxWindowSide && height <= kSettingsMaxWindowSide) {
            desktop.settings.current.windowWidth = width;
            desktop.settings.current.windowHeight = height;
            SettingsChanged();
        }
    }
}

bool HostKeyPressed(const SDL_KeyboardEvent& event) {
    const HostShortcut key = HostShortcutOf(event.keysym);
    if (key == HostShortcut::kNone) return false;
    if (event.repeat) return true;
    switch (key) {
        case HostShortcut::kMute:
            desktop.muted = !desktop.muted;
            desktop.settings.current.mute = desktop.muted;
            SettingsChanged();
            ShowTitleNote(desktop.muted ? "sound off (Ctrl+F8)" : "sound on");
            break;
        case HostShortcut::kScreenshot:
        case HostShortcut::kNone:
            break;
    }
    return true;
}

}  // namespace

void StartDesktop(const std::string& settingsPath) {
    SetDesktopWindowClass();
    std::string warning;
    desktop.settings = LoadSettingsFile(settingsPath, warning);
    if (!warning.empty()) HostReportLine(warning);
    DesktopHostOptions() = MergeSettingsIntoOptions(DesktopHostOptions(), desktop.settings.current);
    desktop.muted = DesktopHostOptions().mute;
}

SettingsFile& DesktopSettingsFile() { return desktop.settings; }

void DesktopWindowOpened(SDL_Window* window) {
    desktop.window = window;
    SetGameWindowIcon(window);
    desktop.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    ShowPointer();
    std::vector<std::string> warnings;
    // Mappings beside the settings file of the usual place.
    const std::filesystem::path settingsDirectory =
        std::filesystem::path(DefaultSettingsPathFromEnvironment()).parent_path();
    desktop.gamepadSupport = OpenGamepadSupport(settingsDirectory.string(), warnings);
    Report(warnings);
}

bool DesktopHandleEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) return HostKeyPressed(event.key);
    if (event.type == SDL_WINDOWEVENT) {
        WindowChanged(event.window);
        return false;
    }
    std::vector<std::string> warnings;
    const bool taken = HandleGamepadEvent(desktop.gamepads, event, SDL_GetTicks64(), warnings);
    Report(warnings);
    return taken;
}

void DesktopPoll(bool soundBusy) {
    const uint64_t now = SDL_GetTicks64();
    RepeatGamepadKeys(desktop.gamepads, now);
    if (desktop.titleNoteUntilMillis != 0 && now >= desktop.titleNoteUntilMillis) {
        desktop.titleNoteUntilMillis = 0;
        if (desktop.window != nullptr) SDL_SetWindowTitle(desktop.window, kWindowTitle);
    }
    // The write waits for a pause in the sound: the game's tones keep their
    // timing.
    if (desktop.settingsChanged && !soundBusy && now - desktop.settingsChangedMillis >= kSettleMillis) {
        SaveSettings();
    }
}

bool DesktopPumpsSteadily() {
    // SDL polls every millisecond while any joystick is attached, mapped or
    // not, whatever the host's wait asks.
    return desktop.gamepadSupport && SDL_NumJoysticks() > 0;
}

bool DesktopMuted() {
    return desktop.muted || (desktop.settings.current.muteWhenInactive && !desktop.focused);
}

bool DesktopRememberedWindowSize(int& width, int& height) {
    const DesktopSettings& settings = desktop.settings.current;
    if (DesktopHostOptions().scale != 0 || settings.windowWidth == 0 || settings.windowHeight == 0)
        return false;
    width = settings.windowWidth;
    height = settings.windowHeight;
    return true;
}

void EndDesktop() {
    if (desktop.settingsChanged) SaveSettings();
    CloseGamepads(desktop.gamepads);
}
