// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_desktop.h"

#include <algorithm>
#include <filesystem>

#include "host_common/window_size_memory.h"
#include "host_sdl/desktop_wake.h"
#include "host_sdl/host_options.h"
#include "host_sdl/screenshot_key.h"
#include "host_sdl/sdl_audio.h"
#include "host_sdl/sdl_gamepad.h"
#include "host_sdl/sdl_host_keys.h"
#include "host_sdl/sdl_icon.h"
#include "host_sdl/sdl_window.h"
#include "host_sdl/settings_file.h"
#include "host_sdl/title_note.h"
#include "host_sdl/window_size_keeper.h"
#include "services/host.h"
#include "services/machine_host.h"

namespace {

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
    TitleNote titleNote;
    DesktopWake wake{0, 0, kSettleMillis};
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

void SettingsChanged() {
    desktop.settingsChanged = true;
    desktop.settingsChangedMillis = SDL_GetTicks64();
}

void ShowTitleNote(const std::string& note) { ShowTitleNote(desktop.titleNote, note, SDL_GetTicks64()); }

void SaveSettings() {
    desktop.settingsChanged = false;
    std::string warning;
    // A failed write is reported once; the next change tries again.
    if (!SaveSettingsIfChanged(desktop.settings, warning)) {
        HostReportLine(warning);
        ShowTitleNote(warning.substr(warning.find(' ') + 1));
    }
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
    if (KeepWindowSize(desktop.window, event, desktop.windowSize, desktop.fullscreen,
                       desktop.settings.current))
        SettingsChanged();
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
            ShowTitleNote(TakeScreenshot());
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
    desktop.titleNote.window = window;
    RestoreWindowSize(window, desktop.settings.current, DesktopHostOptions().scale);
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
    OpenDesktopWake(desktop.wake);
    // A player who starts from the menu sees no stderr: the title says it.
    if (!desktop.startNote.empty()) ShowTitleNote(desktop.startNote);
}

int64_t DesktopChoreMillis() { return UntilWake(desktop.wake, SDL_GetTicks64()); }

bool DesktopHandleEvent(const SDL_Event& event, std::vector<std::string>& keys) {
    if (event.type == SDL_KEYDOWN) return HostKeyPressed(event.key);
    if (TakeWakeEvent(desktop.wake, event, SDL_GetTicks64())) return true;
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
            WakeAt(desktop.wake, std::max(due, now + 1), now);
        Report(warnings);
    }
    const bool muted = desktop.muted || (desktop.settings.current.muteWhenInactive && !desktop.focused);
    if (muted != desktop.speakerMuted) SetSpeakerMuted(muted);
    if (const uint64_t noteEnds = ExpireTitleNote(desktop.titleNote, now))
        WakeAt(desktop.wake, noteEnds, now);
    if (desktop.settingsChanged) {
        // The write waits for a pause in the sound: the game's tones keep
        // their timing.
        const uint64_t settled = desktop.settingsChangedMillis + kSettleMillis;
        if (now >= settled && !SoundBusy()) {
            SaveSettings();
        } else {
            WakeAt(desktop.wake, std::max(settled, now + kSoundRetryMillis), now);
        }
    }
}

void EndDesktop() {
    if (desktop.settingsChanged) SaveSettings();
    CloseGamepads(desktop.gamepads);
}
