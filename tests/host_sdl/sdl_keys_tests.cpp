// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's events in the names of the key translation: what SDL reports for a
// key (its scan code, its key code, its modifier bits, the kind of event)
// reaches the translation as the key it is. The translation's own rules are
// tested with it.
#include "host_sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "services/pc_keys.h"

namespace {

using Keys = std::vector<std::string>;

std::string Ext(uint8_t scanCode) { return PcExtendedKey(scanCode); }
std::string Chr(int code) { return std::string(1, static_cast<char>(code)); }
uint8_t Fn(int number, PcShift shift = PcShift::kNormal) { return kPcFunctionKeys[number - 1].In(shift); }
uint8_t Cursor(PcCursorKey key, PcShift shift = PcShift::kNormal) { return PcCursorScanCodes(key).In(shift); }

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

TEST(SdlKeys, KeyDownsReachTheTranslationAsTheKeysTheyAre) {
    using PC = PcCursorKey;
    using S = PcShift;
    const KeyCase cases[] = {
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, {Chr(kPcEnter)}},
        {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, {Chr(kPcEnter)}},
        {"Ctrl+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, {Chr(kPcCtrlEnter)}},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, {Chr(kPcEscape)}},
        {"Ctrl+Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_RCTRL, {Chr(kPcCtrlBackspace)}},
        {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, {Ext(kPcTabKey.shift)}},
        // The function keys, both ends of SDL's range, each modifier bit.
        {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, {Ext(kPcScanF1)}},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, {Ext(Fn(12))}},
        {"Shift+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_RSHIFT, {Ext(Fn(10, S::kShift))}},
        {"Ctrl+F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_RCTRL, {Ext(Fn(11, S::kCtrl))}},
        {"Alt+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LALT, {Ext(Fn(1, S::kAlt))}},
        {"right Alt+F2", SDLK_F2, SDL_SCANCODE_F2, KMOD_RALT, {Ext(Fn(2, S::kAlt))}},
        // The cursor block, each of its keys.
        {"Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, {Ext(Cursor(PC::kHome))}},
        {"Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, {Ext(kPcScanUp)}},
        {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, {Ext(Cursor(PC::kPageUp))}},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, {Ext(kPcScanLeft)}},
        {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, {Ext(kPcScanRight)}},
        {"End", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, {Ext(Cursor(PC::kEnd))}},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, {Ext(kPcScanDown)}},
        {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, {Ext(Cursor(PC::kPageDown))}},
        {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, {Ext(Cursor(PC::kInsert))}},
        {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, {Ext(Cursor(PC::kDelete))}},
        // The keypad with NumLock off, by SDL's scan codes: both ends and the point.
        {"keypad 1", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NONE, {Ext(Cursor(PC::kEnd))}},
        {"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NONE, {Ext(Cursor(PC::kPageUp))}},
        {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, {Ext(Cursor(PC::kInsert))}},
        {"keypad point", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, {Ext(Cursor(PC::kDelete))}},
        {"keypad 5", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE, {}},
        // Letters: SDL's key code is the layout's letter, its scan code the key's place.
        {"Ctrl+A", 'a', SDL_SCANCODE_A, KMOD_LCTRL, {Chr(kPcCtrlA)}},
        {"Ctrl+Z on a German keyboard (the key where US has Y)",
         'z',
         SDL_SCANCODE_Y,
         KMOD_LCTRL,
         {Chr(kPcCtrlA + 25)}},
        {"Ctrl+ä on a German keyboard: no letter", 0xE4, SDL_SCANCODE_APOSTROPHE, KMOD_LCTRL, {}},
        {"Ctrl with a key SDL does not name: by its place",
         SDLK_UNKNOWN,
         SDL_SCANCODE_C,
         KMOD_LCTRL,
         {Chr(kPcCtrlA + 2)}},
        {"Ctrl+[", '[', SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, {Chr(kPcCtrlLeftBracket)}},
        {"Alt+A", 'a', SDL_SCANCODE_A, KMOD_LALT, {Ext(PcLetterScanCode('A'))}},
        {"Alt+Z", 'z', SDL_SCANCODE_Z, KMOD_LALT, {Ext(PcLetterScanCode('Z'))}},
        {"Alt+Z on a German keyboard: the key's own scan code",
         'z',
         SDL_SCANCODE_Y,
         KMOD_LALT,
         {Ext(PcLetterScanCode('Y'))}},
        {"Alt+1", '1', SDL_SCANCODE_1, KMOD_LALT, {Ext(kPcScanAlt1)}},
        {"Alt+0", '0', SDL_SCANCODE_0, KMOD_LALT, {Ext(kPcScanAlt1 + 9)}},
        {"Alt+=", '=', SDL_SCANCODE_EQUALS, KMOD_LALT, {Ext(kPcScanAltEquals)}},
        // Keys with no byte of their own.
        {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, {}},
        {"Ctrl+keypad plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_LCTRL, {}},
        {"a without its text", 'a', SDL_SCANCODE_A, KMOD_NONE, {}},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(Translate({KeyDown(c.sym, c.scancode, c.mod)}), c.expected) << c.name;
    }
}

TEST(SdlKeys, TextEventsFollowTheirKeyDown) {
    // Given a German u umlaut, a left-Alt letter with the text X11 adds, AltGr+q, and keypad 8
    // with NumLock: the text, the Alt code, the text, the digit.
    EXPECT_EQ(Translate({KeyDown(0xFC, SDL_SCANCODE_LEFTBRACKET), Text("\xC3\xBC"),
                         KeyDown('a', SDL_SCANCODE_A, KMOD_LALT), Text("a"),
                         KeyDown('q', SDL_SCANCODE_Q, KMOD_RALT), Text("@"),
                         KeyDown(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), Text("8")}),
              Keys({Chr(129), Ext(PcLetterScanCode('A')), "@", "8"}));
    // A held key: SDL's repeat flag.
    EXPECT_EQ(
        Translate({KeyDown(SDLK_UP, SDL_SCANCODE_UP), KeyDown(SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, true)}),
        Keys({Ext(kPcScanUp), Ext(kPcScanUp)}));
}

TEST(SdlKeys, AnyOtherEventSettlesAKeyDown) {
    // Given a key-down, then a mouse motion, then a text: the text came too late to replace it.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_EQ(Translate({KeyDown(SDLK_KP_8, SDL_SCANCODE_KP_8), motion, Text("8")}),
              Keys({Ext(kPcScanUp), "8"}));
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
    // Given either Alt held while 1 2 9 are typed on the keypad: on its release the character
    // 129, ü. A lock key between digits (SDL's NumLock) leaves the number.
    for (const SDL_Scancode alt : {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT}) {
        const uint16_t mod = alt == SDL_SCANCODE_LALT ? KMOD_LALT : KMOD_RALT;
        EXPECT_EQ(Translate({KeyDown(SDLK_LALT, alt, mod), KeyDown(SDLK_KP_1, SDL_SCANCODE_KP_1, mod),
                             KeyDown(SDLK_KP_2, SDL_SCANCODE_KP_2, mod),
                             KeyDown(SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, mod),
                             KeyDown(SDLK_KP_9, SDL_SCANCODE_KP_9, mod | KMOD_NUM), Text("9"),
                             KeyUp(SDLK_LALT, alt)}),
                  Keys({Chr(129)}))
            << alt;
    }
}

// The key presses a batch gives when these keys were down at the focus.
Keys TranslateHeld(std::vector<SDL_Keycode> down, std::initializer_list<SDL_Event> events) {
    KeyTranslator translator;
    HeldKeys held;
    HoldKeysAtFocus(held, std::move(down));
    Keys keys;
    for (const SDL_Event& event : events) {
        if (!HeldKeyEvent(held, event)) TranslateKeyEvent(translator, event, keys);
    }
    FinishKeyEvents(translator, keys);
    return keys;
}

TEST(HeldKeys, AKeyDownAtTheFocusCountsOnlyOnceReleasedAndPressedAgain) {
    const SDL_Event enter = KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
    const SDL_Event enterRepeat = KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, true);
    const SDL_Event enterUp = KeyUp(SDLK_RETURN, SDL_SCANCODE_RETURN);
    const SDL_Event a = KeyDown(SDLK_a, SDL_SCANCODE_A);
    struct Case {
        const char* what;
        std::vector<SDL_Keycode> down;
        std::initializer_list<SDL_Event> events;
        Keys expected;
    } const cases[] = {
        // The server's auto-repeat: the first one is no repeat to SDL.
        {"a held key's auto-repeat is no press", {SDLK_RETURN}, {enter, enterRepeat, enterRepeat}, {}},
        {"released and pressed again, it is", {SDLK_RETURN}, {enter, enterUp, enter}, {"\r"}},
        {"held Escape does not end the title",
         {SDLK_ESCAPE},
         {KeyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)},
         {}},
        {"a held letter's text goes with its key-down", {SDLK_a}, {a, Text("a"), a, Text("a")}, {}},
        {"another key pressed meanwhile acts",
         {SDLK_RETURN},
         {enterRepeat, a, Text("a"), enterRepeat},
         {"a"}},
        {"nothing held: every press as now", {}, {enter, enterRepeat, a, Text("a")}, {"\r", "\r", "a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TranslateHeld(c.down, c.events), c.expected) << c.what;
}

TEST(HeldKeys, AFocusComingAgainForgetsWhatWasHeldBefore) {
    // Given Enter held at one focus, when the focus comes again with
    // nothing down (released while away), then Enter's next press counts.
    HeldKeys held;
    HoldKeysAtFocus(held, {SDLK_RETURN});
    HoldKeysAtFocus(held, {});
    EXPECT_FALSE(HeldKeyEvent(held, KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN)));
}

}  // namespace
