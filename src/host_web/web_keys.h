// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's keyboard events in the names of the host-neutral
// translation (host_common/pc_key_translation.h), which turns them into the
// PC's key presses: KeyboardEvent.code gives the key's place, which does
// not depend on the layout; KeyboardEvent.key its meaning, and the
// character it types, so that a German layout types its umlauts and sharp
// s. Pure functions of the events, so they can be tested without a browser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host_common/pc_key_translation.h"

// One keydown or keyup as the page hands it over.
struct DomKeyEvent {
    std::string_view code;  // "KeyA", "ArrowUp", "Numpad7", "F1", ...
    std::string_view key;   // "a", "\xc3\xa4", "ArrowUp", "Home", "Dead", ...
    bool shift = false;
    bool ctrl = false;
    bool leftAlt = false;  // the page follows which Alt key is held
    bool rightAlt = false;
    bool altGraph = false;  // the layout's AltGr: the key types a character
    bool repeat = false;
};

// A keydown in the translation's names.
HostKeyDown HostKeyDownOf(const DomKeyEvent& event);
HostKey PlaceOf(std::string_view code);

// Feeds one keydown (its typed character, when `key` is one, right behind
// it, as the translation expects a text) or keyup; appends the key presses
// it settles (each one or two bytes, for KeyboardPush). FinishKeyEvents
// settles the last one when no more events are at hand.
PcKeyAction TranslateDomKeyDown(PcKeyTranslator& translator, const DomKeyEvent& event,
                                std::vector<std::string>& keys);
void TranslateDomKeyUp(PcKeyTranslator& translator, const DomKeyEvent& event, std::vector<std::string>& keys);
