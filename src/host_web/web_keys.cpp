// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_web/web_keys.h"

#include <algorithm>
#include <cstdint>

#include "services/cp437.h"

namespace {

std::string Character(uint8_t code) { return std::string(1, static_cast<char>(code)); }
std::string Extended(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// The BIOS looks at Alt first, then Ctrl, then Shift.
enum class ShiftState { kNormal, kShift, kCtrl, kAlt };

ShiftState ShiftStateOf(const DomKeyEvent& event) {
    if (event.alt) return ShiftState::kAlt;
    if (event.ctrl) return ShiftState::kCtrl;
    if (event.shift) return ShiftState::kShift;
    return ShiftState::kNormal;
}

// Cursor and editing keys: the separate block and the keypad with NumLock
// off give the same codes. Shift leaves them as they are.
struct CursorKey {
    std::string_view code;
    std::string_view keypadCode;
    uint8_t normal;
    uint8_t ctrl;
    uint8_t alt;
};
constexpr CursorKey kCursorKeys[] = {
    {"Home", "Numpad7", 71, 119, 151},       {"ArrowUp", "Numpad8", 72, 141, 152},
    {"PageUp", "Numpad9", 73, 132, 153},     {"ArrowLeft", "Numpad4", 75, 115, 155},
    {"ArrowRight", "Numpad6", 77, 116, 157}, {"End", "Numpad1", 79, 117, 159},
    {"ArrowDown", "Numpad2", 80, 145, 160},  {"PageDown", "Numpad3", 81, 118, 161},
    {"Insert", "Numpad0", 82, 146, 162},     {"Delete", "NumpadDecimal", 83, 147, 163},
};

// Function keys: F1..F10 run 59..68, Shift 84..93, Ctrl 94..103, Alt
// 104..113; F11 and F12 come from the enhanced keyboard's own range.
struct FunctionKey {
    std::string_view code;
    uint8_t normal;
    uint8_t shift;
    uint8_t ctrl;
    uint8_t alt;
};
constexpr FunctionKey kFunctionKeys[] = {
    {"F1", 59, 84, 94, 104},   {"F2", 60, 85, 95, 105},     {"F3", 61, 86, 96, 106},
    {"F4", 62, 87, 97, 107},   {"F5", 63, 88, 98, 108},     {"F6", 64, 89, 99, 109},
    {"F7", 65, 90, 100, 110},  {"F8", 66, 91, 101, 111},    {"F9", 67, 92, 102, 112},
    {"F10", 68, 93, 103, 113}, {"F11", 133, 135, 137, 139}, {"F12", 134, 136, 138, 140},
};

// The PC's scan codes of the letter keys, by their place on the keyboard.
constexpr uint8_t kLetterScanCodes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};

// Look-alikes a keyboard may type for a code page character.
struct Cp437Alias {
    char32_t character;
    uint8_t byte;
};
constexpr Cp437Alias kCp437Aliases[] = {
    {0x03B2, 225},  // Greek beta for the sharp s
    {0x03BC, 230},  // Greek mu for the micro sign
    {0x2126, 234},  // ohm sign
    {0x2211, 228},  // n-ary sum
    {0x2208, 238},  // element of
};

// The letter A..Z of a "KeyA".."KeyZ" place as 0..25; -1 for any other.
int LetterPlace(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3] - 'A';
    return -1;
}

// The digit of a "Digit0".."Digit9" place; -1 for any other.
int DigitPlace(std::string_view code) {
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5] - '0';
    return -1;
}

// 0..9 for a keypad digit, -1 for any other key.
int KeypadDigit(std::string_view code) {
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9') {
        return code[6] - '0';
    }
    return -1;
}

bool IsAltKey(std::string_view code) { return code == "AltLeft" || code == "AltRight"; }

bool IsModifierOrLockKey(std::string_view code) {
    return code == "ShiftLeft" || code == "ShiftRight" || code == "ControlLeft" || code == "ControlRight" ||
           IsAltKey(code) || code == "MetaLeft" || code == "MetaRight" || code == "NumLock" ||
           code == "CapsLock" || code == "ScrollLock" || code == "AltGraph";
}

std::string CursorKeyBytes(const CursorKey& key, ShiftState shift) {
    switch (shift) {
        case ShiftState::kCtrl:
            return Extended(key.ctrl);
        case ShiftState::kAlt:
            return Extended(key.alt);
        default:
            return Extended(key.normal);
    }
}

std::string FunctionKeyBytes(const FunctionKey& key, ShiftState shift) {
    switch (shift) {
        case ShiftState::kShift:
            return Extended(key.shift);
        case ShiftState::kCtrl:
            return Extended(key.ctrl);
        case ShiftState::kAlt:
            return Extended(key.alt);
        default:
            return Extended(key.normal);
    }
}

// Keys that give no character of their own; false when the key is none.
bool ControlKeyBytes(std::string_view code, ShiftState shift, std::string& bytes) {
    if (code == "Enter" || code == "NumpadEnter") {
        bytes = Character(shift == ShiftState::kCtrl ? 10 : 13);
    } else if (code == "Escape") {
        bytes = shift == ShiftState::kAlt ? Extended(1) : Character(27);
    } else if (code == "Backspace") {
        bytes = shift == ShiftState::kAlt ? Extended(14) : Character(shift == ShiftState::kCtrl ? 127 : 8);
    } else if (code == "Tab") {
        switch (shift) {
            case ShiftState::kNormal:
                bytes = Character(9);
                break;
            case ShiftState::kShift:
                bytes = Extended(15);
                break;
            case ShiftState::kCtrl:
                bytes = Extended(148);
                break;
            case ShiftState::kAlt:
                bytes = Extended(165);
                break;
        }
    } else {
        return false;
    }
    return true;
}

// A key of the typing block with Ctrl. Letters follow the layout, as the
// DOS keyboard drivers made them.
std::string CtrlCharacterBytes(const DomKeyEvent& event) {
    const char32_t c = event.character;
    if (c >= 'a' && c <= 'z') return Character(static_cast<uint8_t>(c - 'a' + 1));
    if (c >= 'A' && c <= 'Z') return Character(static_cast<uint8_t>(c - 'A' + 1));
    const int letter = LetterPlace(event.code);
    if (letter >= 0) return Character(static_cast<uint8_t>(letter + 1));
    if (event.code == "Digit2") return Extended(3);  // Ctrl+@ is NUL: the BIOS gives 0 and the scan code
    if (event.code == "Digit6") return Character(30);
    if (event.code == "Minus") return Character(31);
    if (event.code == "BracketLeft") return Character(27);
    if (event.code == "Backslash") return Character(28);
    if (event.code == "BracketRight") return Character(29);
    if (event.code == "Space") return Character(32);
    return "";
}

// A key of the typing block with Alt: NUL and the key's scan code.
std::string AltCharacterBytes(std::string_view code) {
    const int letter = LetterPlace(code);
    if (letter >= 0) return Extended(kLetterScanCodes[letter]);
    // The digit row: Alt+1..Alt+9, Alt+0 give 120..129.
    const int digit = DigitPlace(code);
    if (digit >= 0) return Extended(static_cast<uint8_t>(digit == 0 ? 129 : 119 + digit));
    if (code == "Minus") return Extended(130);
    if (code == "Equal") return Extended(131);
    if (code == "Space") return Character(32);
    return "";
}

void PushCharacter(char32_t character, std::vector<std::string>& keys) {
    const unsigned char byte = Cp437ByteOf(character);
    if (byte != 0) keys.push_back(Character(byte));
}

void PushIfAny(std::string bytes, std::vector<std::string>& keys) {
    if (!bytes.empty()) keys.push_back(std::move(bytes));
}

}  // namespace

unsigned char Cp437ByteOf(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return static_cast<unsigned char>(character);
    for (int code = 128; code < 256; ++code) {
        if (Cp437ToCodePoint(static_cast<unsigned char>(code)) == character) return static_cast<unsigned char>(code);
    }
    for (const Cp437Alias& alias : kCp437Aliases) {
        if (alias.character == character) return alias.byte;
    }
    return 0;
}

DomKeyAction TranslateDomKeyDown(DomKeyTranslator& translator, const DomKeyEvent& event,
                                 std::vector<std::string>& keys) {
    const ShiftState shift = ShiftStateOf(event);
    const bool isEnter = event.code == "Enter" || event.code == "NumpadEnter";
    if (isEnter && event.alt) return event.repeat ? DomKeyAction::kNone : DomKeyAction::kToggleFullscreen;

    const int digit = KeypadDigit(event.code);
    if (digit >= 0 && event.alt && !event.ctrl) {
        if (!event.repeat) translator.altNumber = (std::max(translator.altNumber, 0) * 10 + digit) % 256;
        return DomKeyAction::kNone;
    }
    // Any other key but a modifier ends a number typed with Alt unused.
    if (!IsModifierOrLockKey(event.code)) translator.altNumber = -1;

    // The keypad gives digits while NumLock is on (its value is then the
    // character), its cursor keys while it is off; Ctrl always means the
    // cursor key.
    for (const CursorKey& cursor : kCursorKeys) {
        if (cursor.keypadCode == event.code) {
            if (event.character != 0 && shift != ShiftState::kCtrl) {
                PushCharacter(event.character, keys);
            } else {
                keys.push_back(CursorKeyBytes(cursor, shift));
            }
            return DomKeyAction::kNone;
        }
        if (cursor.code == event.code) {
            keys.push_back(CursorKeyBytes(cursor, shift));
            return DomKeyAction::kNone;
        }
    }
    for (const FunctionKey& function : kFunctionKeys) {
        if (function.code == event.code) {
            keys.push_back(FunctionKeyBytes(function, shift));
            return DomKeyAction::kNone;
        }
    }
    std::string bytes;
    if (ControlKeyBytes(event.code, shift, bytes)) {
        keys.push_back(bytes);
        return DomKeyAction::kNone;
    }
    if (event.character == 0) return DomKeyAction::kNone;  // modifiers, dead keys, keys the PC lacks

    // Ctrl with Alt is AltGr on some systems: the character counts.
    if (event.altGraph || (event.ctrl && event.alt)) {
        PushCharacter(event.character, keys);
    } else if (event.alt) {
        PushIfAny(AltCharacterBytes(event.code), keys);
    } else if (event.ctrl) {
        PushIfAny(CtrlCharacterBytes(event), keys);
    } else {
        PushCharacter(event.character, keys);
    }
    return DomKeyAction::kNone;
}

void TranslateDomKeyUp(DomKeyTranslator& translator, const DomKeyEvent& event, std::vector<std::string>& keys) {
    // Alt held while digits were typed on the keypad: on its release the
    // number, taken modulo 256, is the character (0 gives nothing).
    if (!IsAltKey(event.code) || translator.altNumber < 0) return;
    const int code = translator.altNumber;
    translator.altNumber = -1;
    if (code != 0) keys.push_back(Character(static_cast<uint8_t>(code)));
}
