// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_keys.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "services/cp437.h"

namespace {

// ---- Code page 437 ----------------------------------------------------------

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

// The code page byte of a character; 0 when it has none. Only printable
// codes count: text input never means a control code or the house (127).
uint8_t Cp437Byte(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return static_cast<uint8_t>(character);
    for (int code = 128; code < 256; ++code) {
        if (Cp437ToCodePoint(static_cast<unsigned char>(code)) == character)
            return static_cast<uint8_t>(code);
    }
    for (const Cp437Alias& alias : kCp437Aliases) {
        if (alias.character == character) return alias.byte;
    }
    return 0;
}

// Decodes UTF-8 into code points; a broken sequence gives U+FFFD.
std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            value = (value << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

// Latin-1 lower case, enough to compare a typed letter with its key.
char32_t FoldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

// ---- PC key codes -----------------------------------------------------------

std::string Character(uint8_t code) { return std::string(1, static_cast<char>(code)); }
std::string Extended(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// The BIOS looks at Alt first, then Ctrl, then Shift.
enum class ShiftState { kNormal, kShift, kCtrl, kAlt };

ShiftState ShiftStateOf(uint16_t mod) {
    if (mod & KMOD_ALT) return ShiftState::kAlt;
    if (mod & KMOD_CTRL) return ShiftState::kCtrl;
    if (mod & KMOD_SHIFT) return ShiftState::kShift;
    return ShiftState::kNormal;
}

// Cursor and editing keys: the separate block and the keypad with NumLock
// off give the same codes. Shift leaves them as they are.
struct CursorKey {
    SDL_Keycode key;
    SDL_Scancode keypad;
    uint8_t normal;
    uint8_t ctrl;
    uint8_t alt;
};
constexpr CursorKey kCursorKeys[] = {
    {SDLK_HOME, SDL_SCANCODE_KP_7, 71, 119, 151},   {SDLK_UP, SDL_SCANCODE_KP_8, 72, 141, 152},
    {SDLK_PAGEUP, SDL_SCANCODE_KP_9, 73, 132, 153}, {SDLK_LEFT, SDL_SCANCODE_KP_4, 75, 115, 155},
    {SDLK_RIGHT, SDL_SCANCODE_KP_6, 77, 116, 157},  {SDLK_END, SDL_SCANCODE_KP_1, 79, 117, 159},
    {SDLK_DOWN, SDL_SCANCODE_KP_2, 80, 145, 160},   {SDLK_PAGEDOWN, SDL_SCANCODE_KP_3, 81, 118, 161},
    {SDLK_INSERT, SDL_SCANCODE_KP_0, 82, 146, 162}, {SDLK_DELETE, SDL_SCANCODE_KP_PERIOD, 83, 147, 163},
};

// Function keys: F1..F10 run 59..68, Shift 84..93, Ctrl 94..103, Alt
// 104..113; F11 and F12 come from the enhanced keyboard's own range.
struct FunctionKey {
    SDL_Keycode key;
    uint8_t normal;
    uint8_t shift;
    uint8_t ctrl;
    uint8_t alt;
};
constexpr FunctionKey kFunctionKeys[] = {
    {SDLK_F1, 59, 84, 94, 104},   {SDLK_F2, 60, 85, 95, 105},     {SDLK_F3, 61, 86, 96, 106},
    {SDLK_F4, 62, 87, 97, 107},   {SDLK_F5, 63, 88, 98, 108},     {SDLK_F6, 64, 89, 99, 109},
    {SDLK_F7, 65, 90, 100, 110},  {SDLK_F8, 66, 91, 101, 111},    {SDLK_F9, 67, 92, 102, 112},
    {SDLK_F10, 68, 93, 103, 113}, {SDLK_F11, 133, 135, 137, 139}, {SDLK_F12, 134, 136, 138, 140},
};

// The PC's scan codes of the letter keys, by their place on the keyboard
// (the scan code names the key, not the letter a layout puts on it).
constexpr uint8_t kLetterScanCodes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};

bool IsKeypadDigitOrPoint(SDL_Scancode code) {
    return (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_0) || code == SDL_SCANCODE_KP_PERIOD;
}

// 0..9 for a keypad digit, -1 for any other key.
int KeypadDigit(SDL_Scancode code) {
    if (code == SDL_SCANCODE_KP_0) return 0;
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return code - SDL_SCANCODE_KP_1 + 1;
    return -1;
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
bool ControlKeyBytes(SDL_Keycode key, ShiftState shift, std::string& bytes) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Alt+Enter belongs to the window (full screen).
            bytes = shift == ShiftState::kAlt ? "" : Character(shift == ShiftState::kCtrl ? 10 : 13);
            return true;
        case SDLK_ESCAPE:
            bytes = shift == ShiftState::kAlt ? Extended(1) : Character(27);
            return true;
        case SDLK_BACKSPACE:
            bytes =
                shift == ShiftState::kAlt ? Extended(14) : Character(shift == ShiftState::kCtrl ? 127 : 8);
            return true;
        case SDLK_TAB:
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
            return true;
        default:
            return false;
    }
}

// A key of the typing block (letters, digits, punctuation) with Ctrl.
std::string CtrlCharacterBytes(const SDL_Keysym& key) {
    // Letters follow the layout, as the DOS keyboard drivers made them.
    if (key.sym >= 'a' && key.sym <= 'z') return Character(static_cast<uint8_t>(key.sym - 'a' + 1));
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
        return Character(static_cast<uint8_t>(key.scancode - SDL_SCANCODE_A + 1));
    }
    switch (key.scancode) {
        case SDL_SCANCODE_2:
            return Extended(3);  // Ctrl+@ is NUL: the BIOS gives 0 and the key's scan code
        case SDL_SCANCODE_6:
            return Character(30);
        case SDL_SCANCODE_MINUS:
            return Character(31);
        case SDL_SCANCODE_LEFTBRACKET:
            return Character(27);
        case SDL_SCANCODE_BACKSLASH:
            return Character(28);
        case SDL_SCANCODE_RIGHTBRACKET:
            return Character(29);
        case SDL_SCANCODE_SPACE:
            return Character(32);
        default:
            return "";
    }
}

// A key of the typing block with Alt: NUL and the key's scan code.
std::string AltCharacterBytes(const SDL_Keysym& key) {
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
        return Extended(kLetterScanCodes[key.scancode - SDL_SCANCODE_A]);
    }
    // The digit row: Alt+1..Alt+9, Alt+0 give 120..129.
    if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0) {
        return Extended(static_cast<uint8_t>(120 + (key.scancode - SDL_SCANCODE_1)));
    }
    switch (key.scancode) {
        case SDL_SCANCODE_MINUS:
            return Extended(130);
        case SDL_SCANCODE_EQUALS:
            return Extended(131);
        case SDL_SCANCODE_SPACE:
            return Character(32);
        default:
            return "";
    }
}

bool IsCharacterKey(SDL_Keycode key) {
    return key >= ' ' && key != SDLK_DELETE && !(key & SDLK_SCANCODE_MASK);
}

bool IsAltKey(SDL_Scancode code) { return code == SDL_SCANCODE_LALT || code == SDL_SCANCODE_RALT; }

// Shift, Ctrl, Alt, the Windows keys and the three locks.
bool IsModifierOrLockKey(SDL_Scancode code) {
    return (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) || code == SDL_SCANCODE_NUMLOCKCLEAR ||
           code == SDL_SCANCODE_CAPSLOCK || code == SDL_SCANCODE_SCROLLLOCK || code == SDL_SCANCODE_MODE;
}

// A text that is one character equal to the given one, either case.
bool IsJustCharacter(std::string_view text, char32_t character) {
    if (character == 0) return false;
    const std::u32string decoded = DecodeUtf8(text);
    return decoded.size() == 1 && FoldCase(decoded[0]) == FoldCase(character);
}

void Settle(KeyTranslator& translator, std::vector<std::string>& keys) {
    if (!translator.pressOpen) return;
    translator.pressOpen = false;
    if (!translator.press.bytes.empty()) keys.push_back(translator.press.bytes);
}

void Open(KeyTranslator& translator, KeyDownBytes press) {
    translator.press = std::move(press);
    translator.pressOpen = true;
}

}  // namespace

KeyDownBytes MapKeyDown(const SDL_Keysym& key) {
    const ShiftState shift = ShiftStateOf(key.mod);

    // The keypad's cursor keys give digits as text while NumLock is on; the
    // text then takes their place.
    if (IsKeypadDigitOrPoint(key.scancode)) {
        for (const CursorKey& cursor : kCursorKeys) {
            if (cursor.keypad == key.scancode) {
                return KeyDownBytes{CursorKeyBytes(cursor, shift), shift != ShiftState::kCtrl, 0};
            }
        }
        return KeyDownBytes{"", shift != ShiftState::kCtrl, 0};  // keypad 5: nothing of its own
    }
    for (const CursorKey& cursor : kCursorKeys) {
        if (cursor.key == key.sym) return KeyDownBytes{CursorKeyBytes(cursor, shift), false, 0};
    }
    for (const FunctionKey& function : kFunctionKeys) {
        if (function.key == key.sym) return KeyDownBytes{FunctionKeyBytes(function, shift), false, 0};
    }
    std::string bytes;
    if (ControlKeyBytes(key.sym, shift, bytes)) return KeyDownBytes{bytes, false, 0};

    if (IsCharacterKey(key.sym) || key.sym == SDLK_UNKNOWN) {
        const bool ctrl = (key.mod & KMOD_CTRL) != 0;
        const bool alt = (key.mod & KMOD_ALT) != 0;
        // Ctrl with Alt is AltGr on some systems: its text, if any, counts.
        if (ctrl && alt) return KeyDownBytes{"", true, 0};
        if (alt) {
            // The left Alt is always Alt. The right one may be AltGr: a text
            // other than the key's own letter is then the character typed.
            const bool mayBeAltGr = (key.mod & KMOD_LALT) == 0;
            return KeyDownBytes{AltCharacterBytes(key), mayBeAltGr, static_cast<char32_t>(key.sym)};
        }
        if (ctrl) return KeyDownBytes{CtrlCharacterBytes(key), false, 0};
    }
    // Characters, and keys the PC does not know: whatever text they give.
    return KeyDownBytes{"", true, 0};
}

bool IsFullscreenToggle(const SDL_Keysym& key) {
    return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}

std::string Cp437FromUtf8(std::string_view text) {
    std::string out;
    for (const char32_t character : DecodeUtf8(text)) {
        const uint8_t byte = Cp437Byte(character);
        if (byte != 0) out.push_back(static_cast<char>(byte));
    }
    return out;
}

KeyAction TranslateKeyEvent(KeyTranslator& translator, const SDL_Event& event,
                            std::vector<std::string>& keys) {
    if (event.type == SDL_TEXTINPUT) {
        if (translator.pressOpen) {
            translator.pressOpen = false;
            const KeyDownBytes& press = translator.press;
            const bool replaces = press.textReplaces && !IsJustCharacter(event.text.text, press.ownCharacter);
            if (!replaces) {
                if (!press.bytes.empty()) keys.push_back(press.bytes);
                return KeyAction::kNone;
            }
        }
        for (const char byte : Cp437FromUtf8(event.text.text)) keys.emplace_back(1, byte);
        return KeyAction::kNone;
    }

    Settle(translator, keys);
    if (event.type == SDL_KEYUP) {
        // Alt held while digits were typed on the keypad: on its release the
        // number, taken modulo 256, is the character (0 gives nothing).
        if (IsAltKey(event.key.keysym.scancode) && translator.altNumber >= 0) {
            const int code = translator.altNumber;
            translator.altNumber = -1;
            if (code != 0) Open(translator, KeyDownBytes{Character(static_cast<uint8_t>(code)), true, 0});
        }
        return KeyAction::kNone;
    }
    if (event.type != SDL_KEYDOWN) return KeyAction::kNone;

    const SDL_Keysym& key = event.key.keysym;
    if (IsFullscreenToggle(key)) {
        return event.key.repeat ? KeyAction::kNone : KeyAction::kToggleFullscreen;
    }
    const int digit = KeypadDigit(key.scancode);
    if (digit >= 0 && (key.mod & KMOD_ALT) && !(key.mod & KMOD_CTRL)) {
        if (!event.key.repeat) translator.altNumber = (std::max(translator.altNumber, 0) * 10 + digit) % 256;
        Open(translator, KeyDownBytes{"", false, 0});  // its digit text is part of the number
        return KeyAction::kNone;
    }
    // Any other key but a modifier ends a number typed with Alt unused.
    if (!IsModifierOrLockKey(key.scancode)) translator.altNumber = -1;
    Open(translator, MapKeyDown(key));
    return KeyAction::kNone;
}

void FinishKeyEvents(KeyTranslator& translator, std::vector<std::string>& keys) { Settle(translator, keys); }
