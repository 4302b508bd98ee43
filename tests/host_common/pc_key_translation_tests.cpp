// SPDX-License-Identifier: GPL-2.0-or-later
// Key events as the PC's key bytes: key-downs for keys without a character,
// texts for characters, and never both for one press.
#include "host_common/pc_key_translation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "services/pc_keys.h"

namespace {

using Keys = std::vector<std::string>;
using PC = PcCursorKey;
using S = PcShift;

std::string Ext(uint8_t scanCode) { return PcExtendedKey(scanCode); }
std::string Chr(int code) { return std::string(1, static_cast<char>(code)); }
uint8_t Fn(int number, PcShift shift = S::kNormal) { return kPcFunctionKeys[number - 1].In(shift); }
uint8_t Cursor(PcCursorKey key, PcShift shift = S::kNormal) { return PcCursorScanCodes(key).In(shift); }

constexpr HostModifiers kNoModifier{};
constexpr HostModifiers kShiftHeld{true, false, false, false};
constexpr HostModifiers kCtrlHeld{false, true, false, false};
constexpr HostModifiers kCtrlShiftHeld{true, true, false, false};
constexpr HostModifiers kAltHeld{false, false, true, false};  // the left one
constexpr HostModifiers kAltShiftHeld{true, false, true, false};
constexpr HostModifiers kRightAltHeld{false, false, false, true};
constexpr HostModifiers kCtrlRightAltHeld{false, true, false, true};

// A key that bears its own name on every layout (F1, Up, Enter).
HostKeyDown Named(HostKey key, HostModifiers mod = kNoModifier) {
    return HostKeyDown{key, key, 0, mod, false};
}
// A key of the typing block at a place, typing a character by the layout.
HostKeyDown Typed(HostKey place, char32_t character, HostModifiers mod = kNoModifier) {
    return HostKeyDown{place, HostKey::kCharacter, character, mod, false};
}
// A keypad key: its meaning (digit or cursor key) plays no part.
HostKeyDown Keypad(HostKey place, HostModifiers mod = kNoModifier) {
    return HostKeyDown{place, HostKey::kOther, 0, mod, false};
}
HostKeyDown Repeated(HostKeyDown key) {
    key.repeat = true;
    return key;
}

// One event a host passes on.
struct Event {
    enum Kind { kDown, kUp, kText } kind;
    HostKeyDown key;
    const char* text;
};
Event Down(HostKeyDown key) { return Event{Event::kDown, key, nullptr}; }
Event Up(HostKey place) {
    return Event{Event::kUp, HostKeyDown{place, place, 0, kNoModifier, false}, nullptr};
}
Event Text(const char* utf8) { return Event{Event::kText, {}, utf8}; }

// The key presses one batch of events gives.
Keys Translate(std::initializer_list<Event> events) {
    PcKeyTranslator translator;
    Keys keys;
    for (const Event& event : events) {
        switch (event.kind) {
            case Event::kDown:
                TranslateKeyDown(translator, event.key, keys);
                break;
            case Event::kUp:
                TranslateKeyUp(translator, event.key.place, keys);
                break;
            case Event::kText:
                TranslateText(translator, event.text, keys);
                break;
        }
    }
    FinishKeyEvents(translator, keys);
    return keys;
}

struct KeyCase {
    const char* name;
    HostKeyDown key;
    Keys expected;
};

TEST(PcKeyTranslation, KeysWithoutACharacterGiveThePcBiosBytes) {
    using enum HostKey;
    const KeyCase cases[] = {
        {"Enter", Named(kEnter), {Chr(kPcEnter)}},
        {"keypad Enter", Named(kKeypadEnter), {Chr(kPcEnter)}},
        {"Ctrl+Enter", Named(kEnter, kCtrlHeld), {Chr(kPcCtrlEnter)}},
        {"Esc", Named(kEscape), {Chr(kPcEscape)}},
        {"Alt+Esc", Named(kEscape, kAltHeld), {Ext(kPcScanAltEscape)}},
        {"Backspace", Named(kBackspace), {Chr(kPcBackspace)}},
        {"Ctrl+Backspace", Named(kBackspace, kCtrlHeld), {Chr(kPcCtrlBackspace)}},
        {"Alt+Backspace", Named(kBackspace, kAltHeld), {Ext(kPcScanAltBackspace)}},
        {"Tab", Named(kTab), {Chr(kPcTab)}},
        {"Shift+Tab", Named(kTab, kShiftHeld), {Ext(kPcTabKey.shift)}},
        {"Ctrl+Tab", Named(kTab, kCtrlHeld), {Ext(kPcTabKey.ctrl)}},
        {"Alt+Tab", Named(kTab, kAltHeld), {Ext(kPcTabKey.alt)}},
        // The function keys in each shift state.
        {"F1", Named(kF1), {Ext(kPcScanF1)}},
        {"F2", Named(kF2), {Ext(kPcScanF2)}},
        {"F10", Named(kF10), {Ext(Fn(10))}},
        {"F11", Named(kF11), {Ext(Fn(11))}},
        {"F12", Named(kF12), {Ext(Fn(12))}},
        {"Shift+F1", Named(kF1, kShiftHeld), {Ext(Fn(1, S::kShift))}},
        {"Shift+F10", Named(kF10, kShiftHeld), {Ext(Fn(10, S::kShift))}},
        {"Shift+F12", Named(kF12, kShiftHeld), {Ext(Fn(12, S::kShift))}},
        {"Ctrl+F1", Named(kF1, kCtrlHeld), {Ext(Fn(1, S::kCtrl))}},
        {"Ctrl+F10", Named(kF10, kCtrlHeld), {Ext(Fn(10, S::kCtrl))}},
        {"Ctrl+F11", Named(kF11, kCtrlHeld), {Ext(Fn(11, S::kCtrl))}},
        {"Alt+F1", Named(kF1, kAltHeld), {Ext(Fn(1, S::kAlt))}},
        {"Alt+F10", Named(kF10, kAltHeld), {Ext(Fn(10, S::kAlt))}},
        {"right Alt+F12", Named(kF12, kRightAltHeld), {Ext(Fn(12, S::kAlt))}},
        // Alt counts before Ctrl, Ctrl before Shift, as in the BIOS.
        {"Ctrl+Shift+F1", Named(kF1, kCtrlShiftHeld), {Ext(Fn(1, S::kCtrl))}},
        {"Alt+Shift+F1", Named(kF1, kAltShiftHeld), {Ext(Fn(1, S::kAlt))}},
        // The cursor block.
        {"Up", Named(kUp), {Ext(kPcScanUp)}},
        {"Left", Named(kLeft), {Ext(kPcScanLeft)}},
        {"Right", Named(kRight), {Ext(kPcScanRight)}},
        {"Down", Named(kDown), {Ext(kPcScanDown)}},
        {"Home", Named(kHome), {Ext(Cursor(PC::kHome))}},
        {"End", Named(kEnd), {Ext(Cursor(PC::kEnd))}},
        {"PgUp", Named(kPageUp), {Ext(Cursor(PC::kPageUp))}},
        {"PgDn", Named(kPageDown), {Ext(Cursor(PC::kPageDown))}},
        {"Insert", Named(kInsert), {Ext(Cursor(PC::kInsert))}},
        {"Delete", Named(kDelete), {Ext(Cursor(PC::kDelete))}},
        {"Shift+Up", Named(kUp, kShiftHeld), {Ext(kPcScanUp)}},
        {"Ctrl+Left", Named(kLeft, kCtrlHeld), {Ext(Cursor(PC::kLeft, S::kCtrl))}},
        {"Ctrl+Right", Named(kRight, kCtrlHeld), {Ext(Cursor(PC::kRight, S::kCtrl))}},
        {"Alt+Down", Named(kDown, kAltHeld), {Ext(Cursor(PC::kDown, S::kAlt))}},
        // A layout that puts Home on another place: the meaning counts.
        {"Home elsewhere", HostKeyDown{kOther, kHome, 0, kNoModifier, false}, {Ext(Cursor(PC::kHome))}},
        // The keypad with NumLock off: the same codes as the cursor block.
        {"keypad 8", Keypad(kKeypad8), {Ext(kPcScanUp)}},
        {"keypad 4", Keypad(kKeypad4), {Ext(kPcScanLeft)}},
        {"keypad 6", Keypad(kKeypad6), {Ext(kPcScanRight)}},
        {"keypad 2", Keypad(kKeypad2), {Ext(kPcScanDown)}},
        {"keypad 7", Keypad(kKeypad7), {Ext(Cursor(PC::kHome))}},
        {"keypad 1", Keypad(kKeypad1), {Ext(Cursor(PC::kEnd))}},
        {"keypad 9", Keypad(kKeypad9), {Ext(Cursor(PC::kPageUp))}},
        {"keypad 3", Keypad(kKeypad3), {Ext(Cursor(PC::kPageDown))}},
        {"keypad 0", Keypad(kKeypad0), {Ext(Cursor(PC::kInsert))}},
        {"keypad point", Keypad(kKeypadPoint), {Ext(Cursor(PC::kDelete))}},
        {"keypad 5", Keypad(kKeypad5), {}},
        {"Ctrl+keypad 4", Keypad(kKeypad4, kCtrlHeld), {Ext(Cursor(PC::kLeft, S::kCtrl))}},
        // Ctrl+letter 1..26, by the letter the layout puts on the key.
        {"Ctrl+A", Typed(kA, 'a', kCtrlHeld), {Chr(kPcCtrlA)}},
        {"Ctrl+C", Typed(kC, 'c', kCtrlHeld), {Chr(kPcCtrlA + 2)}},
        {"Ctrl+Shift+Z", Typed(kZ, 'z', kCtrlShiftHeld), {Chr(kPcCtrlA + 25)}},
        {"Ctrl+Z on a German keyboard (the key where US has Y)",
         Typed(kY, 'z', kCtrlHeld),
         {Chr(kPcCtrlA + 25)}},
        {"Ctrl+Shift+Z on a German keyboard, given as upper case (a browser's key)",
         Typed(kY, 'Z', kCtrlShiftHeld),
         {Chr(kPcCtrlA + 25)}},
        {"Ctrl+letter key whose layout types no letter: by place",
         Typed(kQ, '@', kCtrlHeld),
         {Chr(kPcCtrlA + 16)}},
        {"Ctrl+[", Typed(kLeftBracket, '[', kCtrlHeld), {Chr(kPcCtrlLeftBracket)}},
        {"Ctrl+\\", Typed(kBackslash, '\\', kCtrlHeld), {Chr(kPcCtrlBackslash)}},
        {"Ctrl+]", Typed(kRightBracket, ']', kCtrlHeld), {Chr(kPcCtrlRightBracket)}},
        {"Ctrl+6", Typed(kDigit6, '6', kCtrlHeld), {Chr(kPcCtrl6)}},
        {"Ctrl+-", Typed(kMinus, '-', kCtrlHeld), {Chr(kPcCtrlMinus)}},
        {"Ctrl+2 is Ctrl+@, NUL: an extended key", Typed(kDigit2, '2', kCtrlHeld), {Ext(kPcScanCtrl2)}},
        {"Ctrl+blank", Typed(kSpace, ' ', kCtrlHeld), {" "}},
        {"Ctrl+1 gives nothing", Typed(kDigit1, '1', kCtrlHeld), {}},
        {"Ctrl with an unknown key", Typed(kOther, 0, kCtrlHeld), {}},
        // Alt+letter: NUL and the scan code of the key.
        {"Alt+A", Typed(kA, 'a', kAltHeld), {Ext(PcLetterScanCode('A'))}},
        {"Alt+Q", Typed(kQ, 'q', kAltHeld), {Ext(PcLetterScanCode('Q'))}},
        {"Alt+Z", Typed(kZ, 'z', kAltHeld), {Ext(PcLetterScanCode('Z'))}},
        {"Alt+Shift+M", Typed(kM, 'm', kAltShiftHeld), {Ext(PcLetterScanCode('M'))}},
        {"Alt+Z on a German keyboard: the key's own scan code",
         Typed(kY, 'z', kAltHeld),
         {Ext(PcLetterScanCode('Y'))}},
        // Alt and the digit row: 1..9, 0 in a row from Alt+1.
        {"Alt+1", Typed(kDigit1, '1', kAltHeld), {Ext(kPcScanAlt1)}},
        {"Alt+0", Typed(kDigit0, '0', kAltHeld), {Ext(kPcScanAlt1 + 9)}},
        {"Alt+-", Typed(kMinus, '-', kAltHeld), {Ext(kPcScanAltMinus)}},
        {"Alt+=", Typed(kEquals, '=', kAltHeld), {Ext(kPcScanAltEquals)}},
        {"Alt+blank", Typed(kSpace, ' ', kAltHeld), {" "}},
        // Keys with no byte of their own.
        {"Shift alone", HostKeyDown{kLeftShift, kOther, 0, kShiftHeld, false}, {}},
        {"Caps Lock", HostKeyDown{kCapsLock, kOther, 0, kNoModifier, false}, {}},
        {"a without its text", Typed(kA, 'a'), {}},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(Translate({Down(c.key)}), c.expected) << c.name;
}

struct TextCase {
    const char* name;
    HostKeyDown key;
    const char* text;
    Keys expected;
};

TEST(PcKeyTranslation, AKeyWithTextIsDeliveredOnceByWhatItTyped) {
    using enum HostKey;
    const TextCase cases[] = {
        {"a", Typed(kA, 'a'), "a", {"a"}},
        {"Shift+a", Typed(kA, 'a', kShiftHeld), "A", {"A"}},
        {"blank", Typed(kSpace, ' '), " ", {" "}},
        // A German layout: ü ä ö ß are 129, 132, 148, 225 in code page 437.
        {"German u umlaut", Typed(kLeftBracket, 0xFC), "\xC3\xBC", {Chr(129)}},
        {"German a umlaut", Typed(kOther, 0xE4), "\xC3\xA4", {Chr(132)}},
        {"German o umlaut", Typed(kOther, 0xF6), "\xC3\xB6", {Chr(148)}},
        {"German sharp s", Typed(kMinus, 0xDF), "\xC3\x9F", {Chr(225)}},
        {"German Shift+u umlaut", Typed(kLeftBracket, 0xFC, kShiftHeld), "\xC3\x9C", {Chr(154)}},
        // Keypad with NumLock on: the digit, not the cursor key.
        {"keypad 8 with NumLock", Keypad(kKeypad8), "8", {"8"}},
        {"keypad point with NumLock, German", Keypad(kKeypadPoint), ",", {","}},
        {"keypad plus", Keypad(kOther), "+", {"+"}},
        // Ctrl with a keypad cursor key: the cursor key, whatever text comes.
        {"Ctrl+keypad 4 with NumLock", Keypad(kKeypad4, kCtrlHeld), "4", {Ext(Cursor(PC::kLeft, S::kCtrl))}},
        // Left Alt is always Alt: the letter a system adds as text is dropped.
        {"Alt+a with its text", Typed(kA, 'a', kAltHeld), "a", {Ext(PcLetterScanCode('A'))}},
        {"Alt+Shift+a with its text", Typed(kA, 'a', kAltShiftHeld), "A", {Ext(PcLetterScanCode('A'))}},
        {"left Alt+q with another text", Typed(kQ, 'q', kAltHeld), "@", {Ext(PcLetterScanCode('Q'))}},
        // Right Alt: Alt when it types the key's own letter, AltGr when it types another.
        {"right Alt+a on a US layout", Typed(kA, 'a', kRightAltHeld), "a", {Ext(PcLetterScanCode('A'))}},
        {"AltGr+q on a German layout", Typed(kQ, 'q', kRightAltHeld), "@", {"@"}},
        {"AltGr+7 on a German layout", Typed(kDigit7, '7', kRightAltHeld), "{", {"{"}},
        {"AltGr+m on a German layout", Typed(kM, 'm', kRightAltHeld), "\xC2\xB5", {Chr(230)}},
        // AltGr reported as Ctrl+Alt (Windows).
        {"Ctrl+Alt+q as AltGr", Typed(kQ, 'q', kCtrlRightAltHeld), "@", {"@"}},
        // Ctrl with a key whose text the system passes through: the text is no key.
        {"Ctrl+1 with its text", Typed(kDigit1, '1', kCtrlHeld), "1", {}},
        {"Ctrl+a with its text", Typed(kA, 'a', kCtrlHeld), "a", {Chr(kPcCtrlA)}},
        // Keys with a code of their own keep it.
        {"Enter with a text", Named(kEnter), "\r", {Chr(kPcEnter)}},
        // AltGr+e is the euro sign, which code page 437 lacks: nothing at all.
        {"AltGr+e", Typed(kE, 'e', kRightAltHeld), "\xE2\x82\xAC", {}},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Translate({Down(c.key), Text(c.text)}), c.expected) << c.name;
}

TEST(PcKeyTranslation, DeadKeyGivesOnlyTheComposedCharacter) {
    // Given a German layout: ^ is a dead key (no text), then a gives "â", code 131.
    const HostKeyDown caret{HostKey::kOther, HostKey::kCharacter, '^', kNoModifier, false};
    const Keys keys = Translate(
        {Down(caret), Up(HostKey::kOther), Down(Typed(HostKey::kA, 'a')), Text("\xC3\xA2"), Up(HostKey::kA)});
    EXPECT_EQ(keys, Keys({Chr(131)}));
}

TEST(PcKeyTranslation, HeldKeysRepeatAsTheSystemRepeatsThem) {
    // Given a held a and a held Up: each repeat is one more key.
    const HostKeyDown a = Typed(HostKey::kA, 'a');
    EXPECT_EQ(Translate({Down(a), Text("a"), Down(Repeated(a)), Text("a"), Down(Repeated(a)), Text("a")}),
              Keys({"a", "a", "a"}));
    EXPECT_EQ(Translate({Down(Named(HostKey::kUp)), Down(Repeated(Named(HostKey::kUp)))}),
              Keys({Ext(kPcScanUp), Ext(kPcScanUp)}));
}

TEST(PcKeyTranslation, KeysKeepTheirOrderAcrossKindsOfEvents) {
    // Given x typed, then F1, then Esc, then y: the queue gets them in that order.
    EXPECT_EQ(Translate({Down(Typed(HostKey::kX, 'x')), Text("x"), Up(HostKey::kX), Down(Named(HostKey::kF1)),
                         Down(Named(HostKey::kEscape)), Down(Typed(HostKey::kY, 'y')), Text("y")}),
              Keys({"x", Ext(kPcScanF1), Chr(kPcEscape), "y"}));
}

TEST(PcKeyTranslation, TextWithoutAKeyDownIsTyped) {
    // Given an input method that delivers "hé" on its own: h and é (130).
    EXPECT_EQ(Translate({Text("h\xC3\xA9")}), Keys({"h", Chr(130)}));
}

TEST(PcKeyTranslation, AltEnterTogglesFullScreenAndTheGameNeverSeesIt) {
    PcKeyTranslator translator;
    Keys keys;
    // Given Alt+Enter pressed, held (one repeat) and released with its Alt.
    EXPECT_EQ(TranslateKeyDown(translator, Named(HostKey::kEnter, kAltHeld), keys),
              PcKeyAction::kToggleFullscreen);
    EXPECT_EQ(TranslateKeyDown(translator, Repeated(Named(HostKey::kEnter, kAltHeld)), keys),
              PcKeyAction::kNone);
    TranslateKeyUp(translator, HostKey::kEnter, keys);
    EXPECT_EQ(TranslateKeyDown(translator, Named(HostKey::kKeypadEnter, kRightAltHeld), keys),
              PcKeyAction::kToggleFullscreen);
    TranslateKeyUp(translator, HostKey::kLeftAlt, keys);
    FinishKeyEvents(translator, keys);
    // Then: one toggle per press, and no key at all.
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(TranslateKeyDown(translator, Named(HostKey::kEnter), keys), PcKeyAction::kNone);
}

TEST(PcKeyTranslation, AltAndKeypadDigitsTypeTheCharacterOfThatNumber) {
    using enum HostKey;
    const Event altDown = Down(HostKeyDown{kLeftAlt, kOther, 0, kAltHeld, false});
    const Event altUp = Up(kLeftAlt);
    const auto digit = [](HostKey place, HostModifiers mod = kAltHeld) { return Down(Keypad(place, mod)); };
    // Given Alt held while 1 2 9 are typed on the keypad (NumLock on, so each also gives its digit
    // as text): on Alt's release the character 129, ü.
    EXPECT_EQ(Translate({altDown, digit(kKeypad1), Text("1"), digit(kKeypad2), Text("2"), digit(kKeypad9),
                         Text("9"), altUp}),
              Keys({Chr(129)}));
    // A system that types the character itself on the release: still one ü.
    EXPECT_EQ(
        Translate({altDown, digit(kKeypad1), digit(kKeypad2), digit(kKeypad9), altUp, Text("\xC3\xBC")}),
        Keys({Chr(129)}));
    // The right Alt does the same.
    EXPECT_EQ(Translate({digit(kKeypad6, kRightAltHeld), digit(kKeypad5, kRightAltHeld), Up(kRightAlt)}),
              Keys({"A"}));
    // 3 0 0 is taken modulo 256: 44, the comma. 0 alone gives nothing.
    EXPECT_EQ(Translate({altDown, digit(kKeypad3), digit(kKeypad0), digit(kKeypad0), altUp}), Keys({","}));
    EXPECT_EQ(Translate({altDown, digit(kKeypad0), altUp}), Keys({}));
    // A held digit's repeats add no digits.
    EXPECT_EQ(Translate({altDown, digit(kKeypad6), Down(Repeated(Keypad(kKeypad6, kAltHeld))),
                         digit(kKeypad5), altUp}),
              Keys({"A"}));
    // A lock key between the digits leaves the number (6 5: A); any other key drops what came
    // before it (Alt+X, then 5 alone gives code 5).
    EXPECT_EQ(Translate({altDown, digit(kKeypad6), Down(HostKeyDown{kNumLock, kOther, 0, kAltHeld, false}),
                         Up(kNumLock), digit(kKeypad5), altUp}),
              Keys({"A"}));
    EXPECT_EQ(Translate({altDown, digit(kKeypad6), Down(Typed(kX, 'x', kAltHeld)), digit(kKeypad5), altUp}),
              Keys({Ext(PcLetterScanCode('X')), Chr(5)}));
    // Ctrl with Alt and a keypad digit is no number: the key gives its Alt code.
    EXPECT_EQ(Translate({altDown, digit(kKeypad6, kCtrlRightAltHeld), altUp}),
              Keys({Ext(Cursor(PC::kRight, S::kAlt))}));
    // Alt released without keypad digits gives nothing.
    EXPECT_EQ(Translate({altDown, altUp}), Keys({}));
}

}  // namespace
