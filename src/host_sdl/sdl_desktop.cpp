// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_desktop.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "host_common/printable_text.h"
#include "host_common/window_size_memory.h"
#include "host_sdl/host_options.h"
#include "host_sdl/platform.h"
#include "host_sdl/screenshot.h"
#include "host_sdl/sdl_audio.h"
#include "host_sdl/sdl_gamepad.h"
#include "host_sdl/sdl_host_keys.h"
#include "host_sdl/sdl_icon.h"
#include "host_sdl/sdl_window.h"
#include "host_sdl/settings_file.h"
#include "host_sdl/user_environment.h"
#include "services/host.h"
#include "services/machine_host.h"

namespace {

constexpr const char* kWindowTitle = "ZIRK 1.0";
// A note in the title stays this long.
constexpr uint64_t kTitleNoteMillis = 4000;
// Settings are saved once they have stood this long (a window being resized
// changes its size many times a second).
constexpr uint64_t kSettleMillis = 1000;
// While a tone plays the save is tried again this often.
constexpr uint64_t kSoundRetryMillis = 100;
// The controller mappings are added this long after the window opened, so
// that the first picture never waits for them, a few milliseconds at a time.
constexpr uint64_t kMappingsDelayMillis = 200;
constexpr uint64_t kMappingsStepMicros = 4000;

struct Desktop {
    SettingsFile settings;
    Gamepads gamepads;
    SDL_Window* window = nullptr;
    bool muted = false;         // Ctrl+F8, the command line or the settings
    bool speakerMuted = false;  // as the speaker was last told
    bool integerScale = false;  // Ctrl+F7, the command line or the settings
    WindowSizeMemory windowSize;
    uint64_t windowOpenedMillis = 0;
    // The first warning of the start, for the title once the window shows.
    std::string startNote;
    bool focused = true;
    bool fullscreen = false;
    bool settingsChanged = false;
    uint64_t settingsChangedMillis = 0;
    uint64_t titleNoteUntilMillis = 0;
    // The host may wait long for its next event on a still picture: a timer
    // posts this event when a save or the title's note is due.
    Uint32 wakeEvent = 0;
    uint64_t wakeAtMillis = 0;  // the earliest wake asked for; 0: none
};

Desktop desktop;

void Report(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) HostReportLine(line);
}

// Where Ctrl+F8, the settings and the window's focus reach the speaker.
// Muting keeps the tone queue's timing: only the samples go silent.
void SetSpeakerMuted(bool muted) {
    desktop.speakerMuted = muted;
    SdlAudioSetMuted(muted);
}

Uint32 PostWake(Uint32 /*interval*/, void* /*unused*/) {
    SDL_Event event{};
    event.type = desktop.wakeEvent;
    SDL_PushEvent(&event);
    return 0;  // once
}

void WakeAt(uint64_t when, uint64_t now) {
    if (desktop.wakeEvent == 0) return;
    // An earlier wake still to come does for this one too (it is asked
    // again then); one long overdue was lost.
    const uint64_t pending = desktop.wakeAtMillis;
    if (pending != 0 && pending <= when && pending + kSettleMillis > now) return;
    desktop.wakeAtMillis = when;
    SDL_AddTimer(static_cast<Uint32>(std::max<uint64_t>(1, when - now)), PostWake, nullptr);
}

void SettingsChanged() {
    desktop.settingsChanged = true;
    desktop.settingsChangedMillis = SDL_GetTicks64();
}

// The note in plain ASCII: SDL 2.26 under X11 sets no _NET_WM_NAME for a
// title beyond it in the C locale, and the old WM_NAME comes out garbled.
// stderr has the path as it is, but for its control bytes.
void ShowTitleNote(const std::string& note) {
    if (desktop.window == nullptr) return;
    const std::string title =
        std::string(kWindowTitle) + " - " + PrintableText(note, PrintableRange::kAscii, 400);
    SDL_SetWindowTitle(desktop.window, title.c_str());
    desktop.titleNoteUntilMillis = SDL_GetTicks64() + kTitleNoteMillis;
}

void SaveSettings() {
    desktop.settingsChanged = false;
    std::string warning;
    // A failed write is reported once; the next change tries again.
    if (!SaveSettingsIfChanged(desktop.settings, warning)) {
        HostReportLine(warning);
        ShowTitleNote(warning.substr(warning.find(' ') + 1));
    }
}

// The picture as it stands, never the scaled window; the path goes where the
// player looks (the title) and where a log keeps it (stderr).
void TakeScreenshot() {
    const std::tm local = PlatformLocalTime(std::time(nullptr));
    std::string problem;
    const std::string path =
        ReserveScreenshotPath(PlatformScreenshotDirectory(UserEnvironmentOfProcess()), local, problem);
    if (!path.empty()) problem = WriteScreenshot(path, ScreenPixels(), ScreenPalette());
    if (!problem.empty()) {
        HostReportLine("zirk: screenshot not saved: " + PrintableText(problem));
        ShowTitleNote("screenshot not saved: " + problem);
        return;
    }
    HostReportLine("zirk: screenshot saved as " + PrintableText(path));
    ShowTitleNote("screenshot " + path);
}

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
        // Once the window is open only the player changes it (Alt+Enter, or
        // the desktop's own key).
        desktop.fullscreen = fullscreen;
        desktop.settings.current.fullscreen = fullscreen;
        SettingsChanged();
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(desktop.window, &width, &height);
    // RESIZED is the player's or the window manager's doing, not the host's.
    const bool resized = event.event == SDL_WINDOWEVENT_RESIZED && width >= kSettingsMinWindowWidth &&
                         height >= kSettingsMinWindowHeight && width <= kSettingsMaxWindowSide &&
                         height <= kSettingsMaxWindowSide;
    const WindowSizeRequest request =
        SeeWindow(desktop.windowSize, fullscreen, (flags & SDL_WINDOW_MAXIMIZED) != 0, resized, width, height,
                  SDL_GetTicks64());
    if (request.width > 0) {
        // Within the usable area, as at the start; the memory keeps the
        // player's own size for a larger screen.
        SDL_Rect usable{0, 0, request.width, request.height};
        SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(desktop.window)), &usable);
        SDL_SetWindowSize(desktop.window, std::min(request.width, usable.w),
                          std::min(request.height, usable.h));
    }
    DesktopSettings& current = desktop.settings.current;
    if (desktop.windowSize.width != current.windowWidth ||
        desktop.windowSize.height != current.windowHeight) {
        current.windowWidth = desktop.windowSize.width;
        current.windowHeight = desktop.windowSize.height;
        SettingsChanged();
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
            TakeScreenshot();
            break;
        case HostShortcut::kIntegerScale:
            desktop.integerScale = !desktop.integerScale;
            desktop.settings.current.integerScale = desktop.integerScale;
            SetWindowIntegerScale(desktop.integerScale);
            SettingsChanged();
            ShowTitleNote(desktop.integerScale ? "whole multiples only (Ctrl+F7)"
                                               : "picture fills the window");
            break;
        case HostShortcut::kNone:
            break;
    }
    return true;
}

// The size the player left the window at, where the command line asked for
// no scale: kept within the usable area of its display, and centred in it.
// A window in full screen is given it too, for when it leaves full screen
// (and the memory asks for it again then).
void RestoreWindowSize(SDL_Window* window) {
    const DesktopSettings& settings = desktop.settings.current;
    if (DesktopHostOptions().scale != 0 || settings.windowWidth == 0 || settings.windowHeight == 0) return;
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

}  // namespace

void StartDesktop(const std::string& settingsPath) {
    SetDesktopWindowClass();
    std::vector<std::string> warnings;
    desktop.settings = LoadSettingsFile(settingsPath, warnings);
    Report(warnings);
    if (!warnings.empty()) {
        desktop.startNote = warnings.front().substr(warnings.front().find(' ') + 1);
        if (warnings.size() > 1) desktop.startNote += " (and more on stderr)";
    }
    DesktopHostOptions() = MergeSettingsIntoOptions(DesktopHostOptions(), desktop.settings.current);
    desktop.muted = DesktopHostOptions().mute;
    desktop.integerScale = DesktopHostOptions().integerScale;
    desktop.speakerMuted = desktop.muted;
}

void DesktopWindowOpened(SDL_Window* window) {
    desktop.window = window;
    SetGameWindowIcon(window);
    RestoreWindowSize(window);
    desktop.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    desktop.windowSize = OpenedWindowMemory(desktop.settings.current.windowWidth,
                                            desktop.settings.current.windowHeight, desktop.fullscreen);
    desktop.windowOpenedMillis = SDL_GetTicks64();
    std::vector<std::string> warnings;
    // Mappings beside the settings file, in the settings directory.
    const std::string settingsDirectory =
        desktop.settings.path.empty() ? ""
                                      : std::filesystem::path(desktop.settings.path).parent_path().string();
    OpenGamepadSupport(desktop.gamepads, settingsDirectory, warnings);
    Report(warnings);
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    desktop.wakeEvent = wakeEvent != static_cast<Uint32>(-1) ? wakeEvent : 0;
    // A player who starts from the menu sees no stderr: the title says it.
    if (!desktop.startNote.empty()) ShowTitleNote(desktop.startNote);
}

bool DesktopHandleEvent(const SDL_Event& event, std::vector<std::string>& keys) {
    if (event.type == SDL_KEYDOWN) return HostKeyPressed(event.key);
    if (desktop.wakeEvent != 0 && event.type == desktop.wakeEvent) {
        if (SDL_GetTicks64() >= desktop.wakeAtMillis) desktop.wakeAtMillis = 0;
        return true;
    }
    if (event.type == SDL_WINDOWEVENT) {
        WindowChanged(event.window);
        return false;
    }
    std::vector<std::string> warnings;
    const bool taken = HandleGamepadEvent(desktop.gamepads, event, SDL_GetTicks64(), keys, warnings);
    Report(warnings);
    return taken;
}

void DesktopPoll(std::vector<std::string>& keys) {
    const uint64_t now = SDL_GetTicks64();
    RepeatGamepadKeys(desktop.gamepads, now, keys);
    if (GamepadMappingsPending(desktop.gamepads)) {
        const uint64_t due = desktop.windowOpenedMillis + kMappingsDelayMillis;
        std::vector<std::string> warnings;
        if (now < due || AddPendingMappings(desktop.gamepads, kMappingsStepMicros, warnings))
            WakeAt(std::max(due, now + 1), now);
        Report(warnings);
    }
    const bool muted = desktop.muted || (desktop.settings.current.muteWhenInactive && !desktop.focused);
    if (muted != desktop.speakerMuted) SetSpeakerMuted(muted);
    if (desktop.titleNoteUntilMillis != 0) {
        if (now >= desktop.titleNoteUntilMillis) {
            desktop.titleNoteUntilMillis = 0;
            if (desktop.window != nullptr) SDL_SetWindowTitle(desktop.window, kWindowTitle);
        } else {
            WakeAt(desktop.titleNoteUntilMillis, now);
        }
    }
    if (desktop.settingsChanged) {
        // The write waits for a pause in the sound: the game's tones keep
        // their timing.
        const uint64_t settled = desktop.settingsChangedMillis + kSettleMillis;
        if (now >= settled && !SoundBusy()) {
            SaveSettings();
        } else {
            WakeAt(std::max(settled, now + kSoundRetryMillis), now);
        }
    }
}

void EndDesktop() {
    if (desktop.settingsChanged) SaveSettings();
    CloseGamepads(desktop.gamepads);
}
