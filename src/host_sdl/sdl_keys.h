// SPDX-License-Identifier: GPL-2.0-or-later
// Key presses as a PC keyboard delivers them: SDL's key-down and text events
// become the one or two bytes the PC BIOS puts into its type-ahead queue.
// Pure functions of the events, so the tests need no window.
//
// Characters come from text events, so they follow the user's layout (dead
// keys, AltGr and compose included) and arrive in code page 437. Keys that
// give no character (function, cursor and editing keys, Ctrl and Alt
// combinations) come from key-down events. A key-down is settled only when
// the next event shows whether a text of the same press follows: SDL queues
// that text right behind its key-down.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

// What one key-down gives.
struct KeyDownBytes {
    std::string bytes;      // the PC's bytes for this key; "" for none
    bool textReplaces;      // a text of the same press goes in place of bytes
    char32_t ownCharacter;  // but a text of just this character (either case) is dropped; 0: none
};

// The PC BIOS's bytes for a key-down: NUL and a scan code for keys without
// a character (F1 0,59; Up 0,72; Alt+A 0,30), a control code for Enter,
// Esc, Backspace, Tab and Ctrl+letter, nothing for a key whose character
// comes as text.
KeyDownBytes MapKeyDown(const SDL_Keysym& key);

// Alt+Enter switches the window to and from full screen; the game never
// sees it.
bool IsFullscreenToggle(const SDL_Keysym& key);

// UTF-8 text as code page 437 bytes; characters the code page lacks are
// dropped, and so are control characters and broken sequences.
std::string Cp437FromUtf8(std::string_view text);

// Turns a stream of SDL events into key presses.
struct KeyTranslator {
    bool pressOpen = false;  // the last event was a key-down whose text may follow
    KeyDownBytes press;      // that key-down's bytes
    int altNumber = -1;      // a code typed on the keypad while Alt is held; -1: none
};

enum class KeyAction { kNone, kToggleFullscreen };

// Feeds one event; appends the key presses it settles (each one or two
// bytes, for KeyboardPush) to keys.
KeyAction TranslateKeyEvent(KeyTranslator& translator, const SDL_Event& event,
                            std::vector<std::string>& keys);
// No more events for now: settles the last key-down.
void FinishKeyEvents(KeyTranslator& translator, std::vector<std::string>& keys);
