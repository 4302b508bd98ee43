// SPDX-License-Identifier: GPL-2.0-or-later
// SDL key events as the PC's key bytes: key-downs for keys without a
// character, text events for characters, and never both for one press.
#include "host_sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::string>;

std::string Ext(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
std::string Chr(int code) { return std::string(1, static_cast<char>(code)); }

SDL_Event KeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event KeyUp(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE) {
    SDL_Event event = KeyDown(sym, scancode, mod);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    return event;
}

SDL_Event Text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

// The key presses one batch of events gives.
Keys Translate(std::initializer_list<SDL_Event> events) {
    KeyTranslator translator;
    Keys keys;
    for (const SDL_Event& event : events) TranslateKeyEvent(translator, event, keys);
    FinishKeyEvents(translator, keys);
    return keys;
}

struct KeyCase {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    uint16_t mod;
    Keys expected;
};

TEST(SdlKeys, KeysWithoutACharacterGiveThePcBiosBytes) {
    const KeyCase cases[] = {
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, {Chr(13)}},
        {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, {Chr(13)}},
        {"Ctrl+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, {Chr(10)}},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, {Chr(27)}},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, {Chr(8)}},
        {"Ctrl+Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_RCTRL, {Chr(127)}},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, {Chr(9)}},
        {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, {Ext(15)}},
        // F1..F10 are 59..68; F11 and F12 133 and 134.
        {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, {Ext(59)}},
        {"F2", SDLK_F2, SDL_SCANCODE_F2, KMOD_NONE, {Ext(60)}},
        {"F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, {Ext(68)}},
        {"F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, {Ext(133)}},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, {Ext(134)}},
        // Shifted 84..93 and 135/136, Ctrl 94..103 and 137/138, Alt 104..113 and 139/140.
        {"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, {Ext(84)}},
        {"Shift+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_RSHIFT, {Ext(93)}},
        {"Shift+F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_LSHIFT, {Ext(136)}},
        {"Ctrl+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LCTRL, {Ext(94)}},
        {"Ctrl+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL, {Ext(103)}},
        {"Ctrl+F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL, {Ext(137)}},
        {"Alt+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LALT, {Ext(104)}},
        {"Alt+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_LALT, {Ext(113)}},
        {"Alt+F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_LALT, {Ext(140)}},
        // Alt counts before Ctrl, Ctrl before Shift, as in the BIOS.
        {"Ctrl+Shift+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LCTRL | KMOD_LSHIFT, {Ext(94)}},
        // The cursor block.
        {"Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, {Ext(72)}},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, {Ext(75)}},
        {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, {Ext(77)}},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, {Ext(80)}},
        {"Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, {Ext(71)}},
        {"End", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, {Ext(79)}},
        {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, {Ext(73)}},
        {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, {Ext(81)}},
        {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, {Ext(82)}},
        {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, {Ext(83)}},
        {"Shift+Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_LSHIFT, {Ext(72)}},
        {"Ctrl+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, {Ext(115)}},
        {"Ctrl+Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LCTRL, {Ext(116)}},
        {"Alt+Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_LALT, {Ext(160)}},
        // The keypad with NumLock off: the same codes as the cursor block.
        {"keypad 8", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, {Ext(72)}},
        {"keypad 4", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NONE, {Ext(75)}},
        {"keypad 6", SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NONE, {Ext(77)}},
        {"keypad 2", SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, {Ext(80)}},
        {"keypad 7", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE, {Ext(71)}},
        {"keypad 1", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NONE, {Ext(79)}},
        {"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NONE, {Ext(73)}},
        {"keypad 3", SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NONE, {Ext(81)}},
        {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, {Ext(82)}},
        {"keypad point", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, {Ext(83)}},
        {"keypad 5", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE, {}},
        {"Ctrl+keypad 4", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_LCTRL, {Ext(115)}},
        // Ctrl+letter 1..26, by the letter the layout puts on the key.
        {"Ctrl+A", 'a', SDL_SCANCODE_A, KMOD_LCTRL, {Chr(1)}},
        {"Ctrl+C", 'c', SDL_SCANCODE_C, KMOD_RCTRL, {Chr(3)}},
        {"Ctrl+Shift+Z", 'z', SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT, {Chr(26)}},
        {"Ctrl+Z on a German keyboard (the key where US has Y)", 'z', SDL_SCANCODE_Y, KMOD_LCTRL, {Chr(26)}},
        {"Ctrl+[", '[', SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, {Chr(27)}},
        {"Ctrl+1 gives nothing", '1', SDL_SCANCODE_1, KMOD_LCTRL, {}},
        // Alt+letter: NUL and the scan code of the key (A 30, Q 16, Z 44, M 50).
        {"Alt+A", 'a', SDL_SCANCODE_A, KMOD_LALT, {Ext(30)}},
        {"Alt+Q", 'q', SDL_SCANCODE_Q, KMOD_LALT, {Ext(16)}},
        {"Alt+Z", 'z', SDL_SCANCODE_Z, KMOD_LALT, {Ext(44)}},
        {"Alt+Shift+M", 'm', SDL_SCANCODE_M, KMOD_LALT | KMOD_LSHIFT, {Ext(50)}},
        {"Alt+Z on a German keyboard: the key's own scan code 21", 'z', SDL_SCANCODE_Y, KMOD_LALT, {Ext(21)}},
        // Alt and the digit row: 1..9, 0 give 120..129.
        {"Alt+1", '1', SDL_SCANCODE_1, KMOD_LALT, {Ext(120)}},
        {"Alt+0", '0', SDL_SCANCODE_0, KMOD_LALT, {Ext(129)}},
        // Keys with no byte of their own.
        {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, {}},
        {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_NONE, {}},
        {"a without its text", 'a', SDL_SCANCODE_A, KMOD_NONE, {}},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(Translate({KeyDown(c.sym, c.scancode, c.mod)}), c.expected) << c.name;
    }
}

struct TextCase {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    uint16_t mod;
    const char* text;
    Keys expected;
};

TEST(SdlKeys, AKeyWithTextIsDeliveredOnceByWhatItTyped) {
    const TextCase cases[] = {
        {"a", 'a', SDL_SCANCODE_A, KMOD_NONE, "a", {"a"}},
        {"Shift+a", 'a', SDL_SCANCODE_A, KMOD_LSHIFT, "A", {"A"}},
        {"blank", ' ', SDL_SCANCODE_SPACE, KMOD_NONE, " ", {" "}},
        // A German layout: ü ä ö ß are 129, 132, 148, 225 in code page 437.
        {"German u umlaut", 0xFC, SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, "\xC3\xBC", {Chr(129)}},
        {"German a umlaut", 0xE4, SDL_SCANCODE_APOSTROPHE, KMOD_NONE, "\xC3\xA4", {Chr(132)}},
        {"German o umlaut", 0xF6, SDL_SCANCODE_SEMICOLON, KMOD_NONE, "\xC3\xB6", {Chr(148)}},
        {"German sharp s", 0xDF, SDL_SCANCODE_MINUS, KMOD_NONE, "\xC3\x9F", {Chr(225)}},
        {"German Shift+u umlaut", 0xFC, SDL_SCANCODE_LEFTBRACKET, KMOD_LSHIFT, "\xC3\x9C", {Chr(154)}},
        // Keypad with NumLock on: the digit, not the cursor key.
        {"keypad 8 with NumLock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, "8", {"8"}},
        {"keypad point with NumLock, German", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, ",", {","}},
        {"keypad plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NONE, "+", {"+"}},
        // Left Alt is always Alt: the letter X11 adds as text is dropped.
        {"Alt+a with its text", 'a', SDL_SCANCODE_A, KMOD_LALT, "a", {Ext(30)}},
        {"Alt+Shift+a with its text", 'a', SDL_SCANCODE_A, KMOD_LALT | KMOD_LSHIFT, "A", {Ext(30)}},
        // Right Alt: Alt when it types the key's own letter, AltGr when it types another.
        {"right Alt+a on a US layout", 'a', SDL_SCANCODE_A, KMOD_RALT, "a", {Ext(30)}},
        {"AltGr+q on a German layout", 'q', SDL_SCANCODE_Q, KMOD_RALT, "@", {"@"}},
        {"AltGr+7 on a German layout", '7', SDL_SCANCODE_7, KMOD_RALT, "{", {"{"}},
        {"AltGr+m on a German layout", 'm', SDL_SCANCODE_M, KMOD_RALT, "\xC2\xB5", {Chr(230)}},
        // AltGr reported as Ctrl+Alt (Windows).
        {"Ctrl+Alt+q as AltGr", 'q', SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, "@", {"@"}},
        // Ctrl with a key whose text X11 passes through: the text is no key.
        {"Ctrl+1 with its text", '1', SDL_SCANCODE_1, KMOD_LCTRL, "1", {}},
        // AltGr+e is the euro sign, which code page 437 lacks: nothing at all.
        {"AltGr+e", 'e', SDL_SCANCODE_E, KMOD_RALT, "\xE2\x82\xAC", {}},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(Translate({KeyDown(c.sym, c.scancode, c.mod), Text(c.text)}), c.expected) << c.name;
    }
}

TEST(SdlKeys, DeadKeyGivesOnlyTheComposedCharacter) {
    // Given a German layout: ^ is a dead key (no text), then a gives "â", code 131.
    const Keys keys = Translate({KeyDown('^', SDL_SCANCODE_GRAVE), KeyUp('^', SDL_SCANCODE_GRAVE),
                                 KeyDown('a', SDL_SCANCODE_A), Text("\xC3\xA2"), KeyUp('a', SDL_SCANCODE_A)});
    EXPECT_EQ(keys, Keys({Chr(131)}));
}

TEST(SdlKeys, HeldKeysRepeatAsTheSystemRepeatsThem) {
    // Given a held a and a held Up: each repeat is one more key.
    EXPECT_EQ(
        Translate({KeyDown('a', SDL_SCANCODE_A), Text("a"), KeyDown('a', SDL_SCANCODE_A, KMOD_NONE, true),
                   Text("a"), KeyDown('a', SDL_SCANCODE_A, KMOD_NONE, true), Text("a")}),
        Keys({"a", "a", "a"}));
    EXPECT_EQ(
        Translate({KeyDown(SDLK_UP, SDL_SCANCODE_UP), KeyDown(SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, true)}),
        Keys({Ext(72), Ext(72)}));
}

TEST(SdlKeys, KeysKeepTheirOrderAcrossKindsOfEvents) {
    // Given x typed, then F1, then Esc, then y: the queue gets them in that order.
    EXPECT_EQ(Translate({KeyDown('x', SDL_SCANCODE_X), Text("x"), KeyUp('x', SDL_SCANCODE_X),
                         KeyDown(SDLK_F1, SDL_SCANCODE_F1), KeyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE),
                         KeyDown('y', SDL_SCANCODE_Y), Text("y")}),
              Keys({"x", Ext(59), Chr(27), "y"}));
}

TEST(SdlKeys, TextWithoutAKeyDownIsTyped) {
    // Given an input method that delivers "hé" on its own: h and é (130).
    EXPECT_EQ(Translate({Text("h\xC3\xA9")}), Keys({"h", Chr(130)}));
}

TEST(SdlKeys, AltEnterTogglesFullScreenAndTheGameNeverSeesIt) {
    KeyTranslator translator;
    Keys keys;
    // Given Alt+Enter pressed, held (one repeat) and released with its Alt.
    EXPECT_EQ(TranslateKeyEvent(translator, KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), keys),
              KeyAction::kToggleFullscreen);
    EXPECT_EQ(TranslateKeyEvent(translator, KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true), keys),
              KeyAction::kNone);
    EXPECT_EQ(TranslateKeyEvent(translator, KeyUp(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), keys),
              KeyAction::kNone);
    EXPECT_EQ(TranslateKeyEvent(translator, KeyDown(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT), keys),
              KeyAction::kToggleFullscreen);
    TranslateKeyEvent(translator, KeyUp(SDLK_LALT, SDL_SCANCODE_LALT), keys);
    FinishKeyEvents(translator, keys);
    // Then: one toggle per press, and no key at all.
    EXPECT_TRUE(keys.empty());
}

TEST(SdlKeys, AltAndKeypadDigitsTypeTheCharacterOfThatNumber) {
    const SDL_Event altDown = KeyDown(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    const SDL_Event altUp = KeyUp(SDLK_LALT, SDL_SCANCODE_LALT);
    // Given Alt held while 1 2 9 are typed on the keypad (NumLock on, so each also gives its digit
    // as text): on Alt's release the character 129, ü.
    EXPECT_EQ(Translate({altDown, KeyDown(SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_LALT | KMOD_NUM), Text("1"),
                         KeyDown(SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_LALT | KMOD_NUM), Text("2"),
                         KeyDown(SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_LALT | KMOD_NUM), Text("9"), altUp}),
              Keys({Chr(129)}));
    // A system that types the character itself on the release: still one ü.
    EXPECT_EQ(Translate({altDown, KeyDown(SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_LALT),
                         KeyDown(SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_LALT),
                         KeyDown(SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_LALT), altUp, Text("\xC3\xBC")}),
              Keys({Chr(129)}));
    // 3 0 0 is taken modulo 256: 44, the comma. 0 alone gives nothing.
    EXPECT_EQ(Translate({altDown, KeyDown(SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_LALT),
                         KeyDown(SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_LALT),
                         KeyDown(SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_LALT), altUp}),
              Keys({","}));
    EXPECT_EQ(Translate({altDown, KeyDown(SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_LALT), altUp}), Keys({}));
    // A lock key between the digits leaves the number (6 5: A); any other key drops what came
    // before it (Alt+X is 0,45, then 5 alone gives code 5).
    EXPECT_EQ(Translate({altDown, KeyDown(SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_LALT),
                         KeyDown(SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_LALT),
                         KeyUp(SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_LALT),
                         KeyDown(SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_LALT | KMOD_NUM), altUp}),
              Keys({"A"}));
    EXPECT_EQ(Translate({altDown, KeyDown(SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_LALT),
                         KeyDown('x', SDL_SCANCODE_X, KMOD_LALT),
                         KeyDown(SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_LALT), altUp}),
              Keys({Ext(45), Chr(5)}));
    // Alt released without keypad digits gives nothing.
    EXPECT_EQ(Translate({altDown, altUp}), Keys({}));
}

TEST(SdlKeys, Utf8BecomesCodePage437) {
    struct Case {
        const char* utf8;
        std::string expected;
    };
    const Case cases[] = {
        {"Abc 1!", "Abc 1!"},
        {"\xC3\xBC\xC3\xA4\xC3\xB6\xC3\x9F", "\x81\x84\x94\xE1"},  // ü ä ö ß
        {"\xC3\x84\xC3\x96\xC3\x9C", "\x8E\x99\x9A"},              // Ä Ö Ü
        {"\xC2\xBD\xC2\xB0\xE2\x96\x88", "\xAB\xF8\xDB"},          // ½ ° █
        {"\xCE\xB2", "\xE1"},                                      // Greek beta for ß
        {"\xE2\x82\xAC", ""},                                      // € is not in the code page
        {"a\xFF"
         "b",
         "ab"},                    // a broken byte is dropped
        {"\xC3", ""},              // a cut sequence too
        {"\t\r", ""},              // control characters are no text
        {"\xF0\x9F\x98\x80", ""},  // four bytes, outside the code page
    };
    for (const Case& c : cases) EXPECT_EQ(Cp437FromUtf8(c.utf8), c.expected) << c.utf8;
}

}  // namespace
