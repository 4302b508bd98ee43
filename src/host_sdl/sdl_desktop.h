// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop host's chores around the game, in one place for main, the
// window and the event loop to call: it holds their state and hands each
// event and poll to the chore's own file (the settings that stick between
// runs, window_size_keeper.h; the window's class and icon, sdl_icon.h; the
// mute, whole-multiple and screenshot keys, sdl_host_keys.h and
// screenshot_key.h; the game controllers, sdl_gamepad.h; a short note in
// the window's title, title_note.h; its own wake-ups, desktop_wake.h). The
// game never hears of any of it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// Before SDL's video starts: names the window's class and reads the
// settings file at settingsPath ("": none), a trouble with it being one line
// on stderr; then fills what the command line left open in
// DesktopHostOptions() from it.
void StartDesktop(const std::string& settingsPath);

// The window exists: its icon, the size the player left it at in an earlier
// run (within the screen's usable area), and the game controllers.
void DesktopWindowOpened(SDL_Window* window);

// One event of the host's loop, before the key translator sees it. True
// when it was the desktop's own (a host key or a game controller's); the
// keys a pad gives are added to keys. Window events are looked at and left
// to the window too: focus, and the player's full screen and window size.
bool DesktopHandleEvent(const SDL_Event& event, std::vector<std::string>& keys);

// How long until a chore of the desktop's is due (it has asked for a wake
// then); -1 when none is.
int64_t DesktopChoreMillis();

// Whenever the host takes events: the held pad direction's repeat into
// keys, the mute as it now stands, the title's note running out, and the
// settings saved once they changed and no tone plays.
void DesktopPoll(std::vector<std::string>& keys);

// The program ends: the settings are saved if they changed, the pads closed.
void EndDesktop();
