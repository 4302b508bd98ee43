// SPDX-License-Identifier: GPL-2.0-or-later
// Key presses as a PC keyboard delivers them, from the browser's keyboard
// events: the key's place (KeyboardEvent.code) for keys whose meaning does
// not depend on the layout, the key's value (KeyboardEvent.key) for the
// characters, so that a German layout types its umlauts and sharp s.
// Pure functions of the events, so they can be tested without a browser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One keydown or keyup as the page hands it over.
struct DomKeyEvent {
    std::string_view code;  // "KeyA", "ArrowUp", "Numpad7", "F1", ...
    std::string_view key;   // "a", "\xc3\xa4", "ArrowUp", "Home", "Dead", ...
    char32_t character;     // the key value when it is one character, else 0
    bool shift;
    bool ctrl;
    bool alt;
    bool altGraph;
    bool repeat;
};

// Carries what lasts from one event to the next: a code typed on the keypad
// while Alt is held.
struct DomKeyTranslator {
    int altNumber = -1;  // -1: none
};

enum class DomKeyAction { kNone, kToggleFullscreen };

// Appends the key presses the keydown gives (each one or two bytes, for
// KeyboardPush). Alt+Enter switches full screen and gives nothing.
DomKeyAction TranslateDomKeyDown(DomKeyTranslator& translator, const DomKeyEvent& event,
                                 std::vector<std::string>& keys);
// The release of Alt ends a code typed on the keypad: its character.
void TranslateDomKeyUp(DomKeyTranslator& translator, const DomKeyEvent& event, std::vector<std::string>& keys);

// The code page 437 byte of a character; 0 when it has none (control codes
// never come from a character key).
unsigned char Cp437ByteOf(char32_t character);
