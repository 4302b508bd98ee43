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

// Keys already down when the window gained the focus (held since before
// the window, or through Alt+Tab). The X server's auto-repeat of such a key
// reaches the window as key-downs, the first of them not even marked as a
// repeat, so none of its events count until it has come up and gone down
// again. Keys pressed after the focus are not touched.
struct HeldKeys {
    std::vector<SDL_Keycode> keys;
    bool textDropped = false;  // a held key's key-down was dropped: its text goes too
};

// The focus came with these keys down.
void HoldKeysAtFocus(HeldKeys& held, std::vector<SDL_Keycode> down);
// True when the event is a held key's (its key-down, text or key-up) and
// is to be left out; a held key's key-up releases it.
bool HeldKeyEvent(HeldKeys& held, const SDL_Event& event);
