// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's key and text events in the names of the host-neutral translation
// (host_common/pc_key_translation.h), which turns them into the PC's key
// presses. Pure functions of the events, so the tests need no window.
//
// SDL queues the text of a key press right behind its key-down, which is
// what the translation expects.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "host_common/pc_key_translation.h"

using KeyTranslator = PcKeyTranslator;
using KeyAction = PcKeyAction;

// A key-down in the translation's names: the scan code gives the key's
// place, the key code its meaning.
HostKeyDown HostKeyDownOf(const SDL_Keysym& key, bool repeat);

// Feeds one event; appends the key presses it settles (each one or two
// bytes, for KeyboardPush) to keys. FinishKeyEvents settles the last one
// when no more events are at hand.
KeyAction TranslateKeyEvent(KeyTranslator& translator, const SDL_Event& event,
                            std::vector<std::string>& keys);
