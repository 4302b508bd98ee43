// SPDX-License-Identifier: GPL-2.0-or-later
// A host's key events as the PC's key presses: each press becomes the one or
// two bytes the PC BIOS puts into its type-ahead queue (services/pc_keys.h),
// ready for KeyboardPush. Plain C++, so that every host shares one set of
// rules and the tests need no window system.
//
// How a host uses it:
// - Keep one PcKeyTranslator for the whole run.
// - For each key-down, fill a HostKeyDown: `place` is the key by its place
//   on the keyboard, named as on a US layout (SDL_Scancode, DOM
//   KeyboardEvent.code); `meaning` is what the user's layout makes of it
//   (SDL_Keycode, DOM KeyboardEvent.key): a named key, or
//   HostKey::kCharacter with the character the key types (`character`,
//   either case, 0 when unknown). Keys this file does not name are
//   HostKey::kOther. Then call TranslateKeyDown.
// - For each key-up, call TranslateKeyUp with the key's place (it matters
//   for Alt: Alt with keypad digits types the character of that number when
//   Alt comes up).
// - For each text the system types (SDL_TEXTINPUT; in a browser, the `key`
//   of a key-down when it is one character, or a composition's result),
//   call TranslateText with the UTF-8 text, right after the key-down that
//   typed it. Characters come from text, so they follow the user's layout,
//   dead keys and AltGr included; keys that give no character come from
//   key-downs. A key-down is settled only when the next event shows whether
//   a text of the same press follows, and never gives both.
// - When no more events are at hand for now, call FinishKeyEvents.
// - Push every string appended to `keys`, in order, with KeyboardPush.
// - A call that returns PcKeyAction::kToggleFullscreen (Alt+Enter) asks the
//   host to switch full screen; the game never sees that key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Keys by name: the place of a key (US names) and the meaning a layout
// gives it use the same names.
// clang-format off
enum class HostKey : uint8_t {
    kOther,      // a key none of these names: it types only its text
    kCharacter,  // a meaning only: the key types HostKeyDown::character
    // The typing block, by place.
    kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM,
    kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ,
    kDigit1, kDigit2, kDigit3, kDigit4, kDigit5, kDigit6, kDigit7, kDigit8, kDigit9, kDigit0,
    kMinus, kEquals, kLeftBracket, kRightBracket, kBackslash, kSpace,
    // Keys with a code of their own.
    kEnter, kEscape, kBackspace, kTab,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
    kHome, kUp, kPageUp, kLeft, kRight, kEnd, kDown, kPageDown, kInsert, kDelete,
    // The keypad, by place.
    kKeypad1, kKeypad2, kKeypad3, kKeypad4, kKeypad5, kKeypad6, kKeypad7, kKeypad8, kKeypad9, kKeypad0,
    kKeypadPoint, kKeypadEnter,
    // Keys that change others: they never end a number typed with Alt.
    kLeftShift, kRightShift, kLeftCtrl, kRightCtrl, kLeftAlt, kRightAlt, kLeftSystem, kRightSystem,
    kAltGr, kNumLock, kCapsLock, kScrollLock,
};
// clang-format on

// The key first + by in HostKey's order: a host names a run of keys (A to Z,
// 1 to 9, F1 to F12) from its own codes' order.
constexpr HostKey KeyAfter(HostKey first, int by) {
    return static_cast<HostKey>(static_cast<int>(first) + by);
}

// Latin-1 lower case: the character a key types without Shift, and a typed
// letter compared with its key.
constexpr char32_t FoldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

// The modifier keys held at a key-down.
struct HostModifiers {
    bool shift = false;
    bool ctrl = false;
    bool leftAlt = false;   // always Alt
    bool rightAlt = false;  // Alt, or AltGr on layouts that have one
};

struct HostKeyDown {
    HostKey place = HostKey::kOther;
    HostKey meaning = HostKey::kOther;
    char32_t character = 0;  // with meaning kCharacter: the key's own character, either case
    HostModifiers modifiers;
    bool repeat = false;  // the system repeats a held key
};

// What one key-down gives.
struct KeyDownBytes {
    std::string bytes;      // the PC's bytes for this key; "" for none
    bool textReplaces;      // a text of the same press goes in place of bytes
    char32_t ownCharacter;  // but a text of just this character (either case) is dropped; 0: none
};

// The BIOS's bytes for a key-down alone: NUL and a scan code for keys
// without a character (F1 0,59; Up 0,72; Alt+A 0,30), a control code for
// Enter, Esc, Backspace, Tab and Ctrl+letter, nothing for a key whose
// character comes as text.
KeyDownBytes MapKeyDown(const HostKeyDown& key);

// Alt+Enter switches the window to and from full screen.
bool IsFullscreenToggle(const HostKeyDown& key);

// The state between events.
struct PcKeyTranslator {
    bool pressOpen = false;  // the last event was a key-down whose text may follow
    KeyDownBytes press;      // that key-down's bytes
    int altNumber = -1;      // a code typed on the keypad while Alt is held; -1: none
};

enum class PcKeyAction { kNone, kToggleFullscreen };

// Each appends the key presses it settles (each one or two bytes) to keys.
PcKeyAction TranslateKeyDown(PcKeyTranslator& translator, const HostKeyDown& key,
                             std::vector<std::string>& keys);
void TranslateKeyUp(PcKeyTranslator& translator, HostKey place, std::vector<std::string>& keys);
void TranslateText(PcKeyTranslator& translator, std::string_view utf8, std::vector<std::string>& keys);
// Any other event, or no more events for now: settles the last key-down.
void FinishKeyEvents(PcKeyTranslator& translator, std::vector<std::string>& keys);
