// SPDX-License-Identifier: GPL-2.0-or-later
// Keys the desktop host keeps for itself and never passes to the game:
// Ctrl+F8 mutes and unmutes, Ctrl+F5 takes a screenshot (PrintScreen is
// usually the desktop's own), Ctrl+F7 switches whole-multiple scaling on and
// off (the video key beside DOSBox's Ctrl+F5 and Ctrl+F8, whose Ctrl+F7 a
// player of old games already knows as a display key). The game reads no
// Ctrl+function key, so it loses nothing to them. Alt+Enter (full screen)
// is the key translator's.
#pragma once

#include <SDL.h>

enum class HostShortcut { kNone, kMute, kScreenshot, kIntegerScale };

// What a key-down is to the host; kNone for the game's keys. Shift makes no
// difference; with Alt it is the game's (and Ctrl+Alt+F-keys are the
// system's on Linux).
HostShortcut HostShortcutOf(const SDL_Keysym& key);
