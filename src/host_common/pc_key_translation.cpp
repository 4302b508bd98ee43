// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/pc_key_translation.h"

#include <algorithm>
#include <utility>

#include "services/cp437.h"
#include "services/pc_keys.h"

namespace {

std::string Character(uint8_t code) { return std::string(1, static_cast<char>(code)); }

constexpr int Index(HostKey key) { return static_cast<int>(key); }

bool InRange(HostKey key, HostKey first, HostKey last) {
    return Index(key) >= Index(first) && Index(key) <= Index(last);
}

PcShift ShiftOf(const HostModifiers& mod) {
    if (mod.leftAlt || mod.rightAlt) return PcShift::kAlt;
    if (mod.ctrl) return PcShift::kCtrl;
    if (mod.shift) return PcShift::kShift;
    return PcShift::kNormal;
}

// The keypad's keys that are cursor keys with NumLock off, in the order of
// PcCursorKey; keypad 5 is none.
constexpr HostKey kKeypadCursorKeys[] = {
    HostKey::kKeypad7, HostKey::kKeypad8, HostKey::kKeypad9, HostKey::kKeypad4, HostKey::kKeypad6,
    HostKey::kKeypad1, HostKey::kKeypad2, HostKey::kKeypad3, HostKey::kKeypad0, HostKey::kKeypadPoint,
};

bool IsKeypadDigitOrPoint(HostKey place) { return InRange(place, HostKey::kKeypad1, HostKey::kKeypadPoint); }

// 0..9 for a keypad digit, -1 for any other key.
int KeypadDigit(HostKey place) {
    if (place == HostKey::kKeypad0) return 0;
    if (InRange(place, HostKey::kKeypad1, HostKey::kKeypad9))
        return Index(place) - Index(HostKey::kKeypad1) + 1;
    return -1;
}

// The cursor keys are named in the order of PcCursorKey.
static_assert(Index(HostKey::kDelete) - Index(HostKey::kHome) == static_cast<int>(PcCursorKey::kDelete));
static_assert(Index(HostKey::kLeft) - Index(HostKey::kHome) == static_cast<int>(PcCursorKey::kLeft));

bool IsCursorKey(HostKey meaning) { return InRange(meaning, HostKey::kHome, HostKey::kDelete); }

std::string CursorKeyBytes(int cursorIndex, PcShift shift) {
    return PcExtendedKey(kPcCursorKeys[cursorIndex].In(shift));
}

// Keys that give no character of their own; false when the key is none.
bool ControlKeyBytes(HostKey meaning, PcShift shift, std::string& bytes) {
    switch (meaning) {
        case HostKey::kEnter:
        case HostKey::kKeypadEnter:
            // Alt+Enter belongs to the window (full screen).
            bytes = shift == PcShift::kAlt
                        ? ""
                        : PcCharacterKey(shift == PcShift::kCtrl ? kPcCtrlEnter : kPcEnter);
            return true;
        case HostKey::kEscape:
            bytes = shift == PcShift::kAlt ? PcExtendedKey(kPcScanAltEscape) : PcCharacterKey(kPcEscape);
            return true;
        case HostKey::kBackspace:
            bytes = shift == PcShift::kAlt
                        ? PcExtendedKey(kPcScanAltBackspace)
                        : PcCharacterKey(shift == PcShift::kCtrl ? kPcCtrlBackspace : kPcBackspace);
            return true;
        case HostKey::kTab:
            bytes = shift == PcShift::kNormal ? PcCharacterKey(kPcTab) : PcExtendedKey(kPcTabKey.In(shift));
            return true;
        default:
            return false;
    }
}

// A key of the typing block (letters, digits, punctuation) with Ctrl.
std::string CtrlCharacterBytes(const HostKeyDown& key) {
    // Letters follow the layout, as the DOS keyboard drivers made them.
    const char32_t letter = FoldCase(key.character);
    if (letter >= 'a' && letter <= 'z') return Character(static_cast<uint8_t>(kPcCtrlA + (letter - 'a')));
    if (InRange(key.place, HostKey::kA, HostKey::kZ)) {
        return Character(static_cast<uint8_t>(kPcCtrlA + (Index(key.place) - Index(HostKey::kA))));
    }
    switch (key.place) {
        case HostKey::kDigit2:
            return PcExtendedKey(kPcScanCtrl2);
        case HostKey::kDigit6:
            return PcCharacterKey(kPcCtrl6);
        case HostKey::kMinus:
            return PcCharacterKey(kPcCtrlMinus);
        case HostKey::kLeftBracket:
            return PcCharacterKey(kPcCtrlLeftBracket);
        case HostKey::kBackslash:
            return PcCharacterKey(kPcCtrlBackslash);
        case HostKey::kRightBracket:
            return PcCharacterKey(kPcCtrlRightBracket);
        case HostKey::kSpace:
            return PcCharacterKey(kPcSpace);
        default:
            return "";
    }
}

// A key of the typing block with Alt: NUL and the key's scan code.
std::string AltCharacterBytes(HostKey place) {
    if (InRange(place, HostKey::kA, HostKey::kZ)) {
        return PcExtendedKey(kPcLetterScanCodes[Index(place) - Index(HostKey::kA)]);
    }
    if (InRange(place, HostKey::kDigit1, HostKey::kDigit0)) {
        return PcExtendedKey(static_cast<uint8_t>(kPcScanAlt1 + (Index(place) - Index(HostKey::kDigit1))));
    }
    switch (place) {
        case HostKey::kMinus:
            return PcExtendedKey(kPcScanAltMinus);
        case HostKey::kEquals:
            return PcExtendedKey(kPcScanAltEquals);
        case HostKey::kSpace:
            return PcCharacterKey(kPcSpace);
        default:
            return "";
    }
}

bool IsAltKey(HostKey place) { return place == HostKey::kLeftAlt || place == HostKey::kRightAlt; }

// Shift, Ctrl, Alt, the system keys, AltGr and the three locks.
bool IsModifierOrLockKey(HostKey place) { return InRange(place, HostKey::kLeftShift, HostKey::kScrollLock); }

// A text that is one character equal to the given one, either case.
bool IsJustCharacter(std::string_view text, char32_t character) {
    if (character == 0) return false;
    const std::u32string decoded = CodePointsFromUtf8(text);
    return decoded.size() == 1 && FoldCase(decoded[0]) == FoldCase(character);
}

void Open(PcKeyTranslator& translator, KeyDownBytes press) {
    translator.press = std::move(press);
    translator.pressOpen = true;
}

}  // namespace

KeyDownBytes MapKeyDown(const HostKeyDown& key) {
    const PcShift shift = ShiftOf(key.modifiers);

    // The keypad's cursor keys give digits as text while NumLock is on; the
    // text then takes their place.
    if (IsKeypadDigitOrPoint(key.place)) {
        const auto* cursor = std::find(std::begin(kKeypadCursorKeys), std::end(kKeypadCursorKeys), key.place);
        if (cursor != std::end(kKeypadCursorKeys)) {
            return KeyDownBytes{
                CursorKeyBytes(static_cast<int>(cursor - std::begin(kKeypadCursorKeys)), shift),
                shift != PcShift::kCtrl, 0};
        }
        return KeyDownBytes{"", shift != PcShift::kCtrl, 0};  // keypad 5: nothing of its own
    }
    if (IsCursorKey(key.meaning)) {
        return KeyDownBytes{CursorKeyBytes(Index(key.meaning) - Index(HostKey::kHome), shift), false, 0};
    }
    if (InRange(key.meaning, HostKey::kF1, HostKey::kF12)) {
        const PcScanCodes& function = kPcFunctionKeys[Index(key.meaning) - Index(HostKey::kF1)];
        return KeyDownBytes{PcExtendedKey(function.In(shift)), false, 0};
    }
    std::string bytes;
    if (ControlKeyBytes(key.meaning, shift, bytes)) return KeyDownBytes{bytes, false, 0};

    if (key.meaning == HostKey::kCharacter) {
        const bool ctrl = key.modifiers.ctrl;
        const bool alt = key.modifiers.leftAlt || key.modifiers.rightAlt;
        // Ctrl with Alt is AltGr on some systems: its text, if any, counts.
        if (ctrl && alt) return KeyDownBytes{"", true, 0};
        if (alt) {
            // The left Alt is always Alt. The right one may be AltGr: a text
            // other than the key's own letter is then the character typed.
            return KeyDownBytes{AltCharacterBytes(key.place), !key.modifiers.leftAlt, key.character};
        }
        if (ctrl) return KeyDownBytes{CtrlCharacterBytes(key), false, 0};
    }
    // Characters, and keys the PC does not know: whatever text they give.
    return KeyDownBytes{"", true, 0};
}

bool IsFullscreenToggle(const HostKeyDown& key) {
    return (key.meaning == HostKey::kEnter || key.meaning == HostKey::kKeypadEnter) &&
           (key.modifiers.leftAlt || key.modifiers.rightAlt);
}

PcKeyAction TranslateKeyDown(PcKeyTranslator& translator, const HostKeyDown& key,
                             std::vector<std::string>& keys) {
    FinishKeyEvents(translator, keys);
    if (IsFullscreenToggle(key)) return key.repeat ? PcKeyAction::kNone : PcKeyAction::kToggleFullscreen;
    const int digit = KeypadDigit(key.place);
    const bool alt = key.modifiers.leftAlt || key.modifiers.rightAlt;
    if (digit >= 0 && alt && !key.modifiers.ctrl) {
        if (!key.repeat) translator.altNumber = (std::max(translator.altNumber, 0) * 10 + digit) % 256;
        Open(translator, KeyDownBytes{"", false, 0});  // its digit text is part of the number
        return PcKeyAction::kNone;
    }
    // Any other key but a modifier ends a number typed with Alt unused.
    if (!IsModifierOrLockKey(key.place)) translator.altNumber = -1;
    Open(translator, MapKeyDown(key));
    return PcKeyAction::kNone;
}

void TranslateKeyUp(PcKeyTranslator& translator, HostKey place, std::vector<std::string>& keys) {
    FinishKeyEvents(translator, keys);
    // Alt held while digits were typed on the keypad: on its release the
    // number, taken modulo 256, is the character (0 gives nothing).
    if (IsAltKey(place) && translator.altNumber >= 0) {
        const int code = translator.altNumber;
        translator.altNumber = -1;
        if (code != 0) Open(translator, KeyDownBytes{Character(static_cast<uint8_t>(code)), true, 0});
    }
}

void TranslateText(PcKeyTranslator& translator, std::string_view utf8, std::vector<std::string>& keys) {
    if (translator.pressOpen) {
        translator.pressOpen = false;
        const KeyDownBytes& press = translator.press;
        const bool replaces = press.textReplaces && !IsJustCharacter(utf8, press.ownCharacter);
        if (!replaces) {
            if (!press.bytes.empty()) keys.push_back(press.bytes);
            return;
        }
    }
    for (const char byte : Cp437FromUtf8(utf8)) keys.emplace_back(1, byte);
}

void FinishKeyEvents(PcKeyTranslator& translator, std::vector<std::string>& keys) {
    if (!translator.pressOpen) return;
    translator.pressOpen = false;
    if (!translator.press.bytes.empty()) keys.push_back(translator.press.bytes);
}
