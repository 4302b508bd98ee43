// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop host's chores around the game, in one place for the window,
// the sound and the event loop to call: the settings that stick between
// runs, the window's class and icon, the mute and screenshot keys, the
// gamepad, and a short note in the window's title. The game never hears of
// any of it.
#pragma once

#include <SDL.h>

#include <string>

#include "host_sdl/settings_file.h"

// Before SDL's video starts: names the window's class and reads the
// settings file (a trouble with it is one line on stderr), then fills what
// the command line left open in DesktopHostOptions() from it.
void StartDesktop(const std::string& settingsPath);

// The settings of this run: what is saved when it changes.
SettingsFile& DesktopSettingsFile();

// The window is open: its icon, and the game controllers.
void DesktopWindowOpened(SDL_Window* window);

// One event of the host's loop. True when it was the desktop's (a host key
// or a game controller's); the key translator must not see it then. Window
// events are looked at and left to the window too: the player's full screen
// and window size are remembered from them, and the pointer is hidden in
// full screen.
bool DesktopHandleEvent(const SDL_Event& event);

// At each poll: the held pad direction's repeats, the window title's note
// running out, and the settings saved once they changed and no tone plays.
void DesktopPoll(bool soundBusy);

// A pad is open: SDL then looks at it only when events are pumped, so the
// host pumps at a steady rate of at most 100 a second instead of waiting
// long.
bool DesktopPumpsSteadily();
constexpr int kPadPumpMillis = 10;

// Whether the speaker is to be silent now: muted by Ctrl+F8 or the command
// line, or the window is in the background with mute_when_inactive on.
bool DesktopMuted();

// The window size the player left the window at in an earlier run (screen
// points), when there is one and the command line asked for no scale.
bool DesktopRememberedWindowSize(int& width, int& height);

// The program ends: the settings are saved if they changed, the pads closed.
void EndDesktop();
