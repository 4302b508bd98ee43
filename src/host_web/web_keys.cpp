// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_web/web_keys.h"

#include <cstdint>
#include <string>

#include "services/cp437.h"

namespace {

struct NamedKey {
    std::string_view name;
    HostKey key;
};

// The places the DOM names that are not a letter, a digit or a function key.
constexpr NamedKey kPlaces[] = {
    {"Minus", HostKey::kMinus},
    {"Equal", HostKey::kEquals},
    {"BracketLeft", HostKey::kLeftBracket},
    {"BracketRight", HostKey::kRightBracket},
    {"Backslash", HostKey::kBackslash},
    {"Space", HostKey::kSpace},
    {"Enter", HostKey::kEnter},
    {"Escape", HostKey::kEscape},
    {"Backspace", HostKey::kBackspace},
    {"Tab", HostKey::kTab},
    {"Home", HostKey::kHome},
    {"ArrowUp", HostKey::kUp},
    {"PageUp", HostKey::kPageUp},
    {"ArrowLeft", HostKey::kLeft},
    {"ArrowRight", HostKey::kRight},
    {"End", HostKey::kEnd},
    {"ArrowDown", HostKey::kDown},
    {"PageDown", HostKey::kPageDown},
    {"Insert", HostKey::kInsert},
    {"Delete", HostKey::kDelete},
    {"NumpadDecimal", HostKey::kKeypadPoint},
    {"NumpadEnter", HostKey::kKeypadEnter},
    {"ShiftLeft", HostKey::kLeftShift},
    {"ShiftRight", HostKey::kRightShift},
    {"ControlLeft", HostKey::kLeftCtrl},
    {"ControlRight", HostKey::kRightCtrl},
    {"AltLeft", HostKey::kLeftAlt},
    {"AltRight", HostKey::kRightAlt},
    {"MetaLeft", HostKey::kLeftSystem},
    {"MetaRight", HostKey::kRightSystem},
    {"NumLock", HostKey::kNumLock},
    {"CapsLock", HostKey::kCapsLock},
    {"ScrollLock", HostKey::kScrollLock},
};

// The named values of KeyboardEvent.key the translation tells apart.
constexpr NamedKey kMeanings[] = {
    {"Enter", HostKey::kEnter},
    {"Escape", HostKey::kEscape},
    {"Backspace", HostKey::kBackspace},
    {"Tab", HostKey::kTab},
    {"Home", HostKey::kHome},
    {"ArrowUp", HostKey::kUp},
    {"PageUp", HostKey::kPageUp},
    {"ArrowLeft", HostKey::kLeft},
    {"ArrowRight", HostKey::kRight},
    {"End", HostKey::kEnd},
    {"ArrowDown", HostKey::kDown},
    {"PageDown", HostKey::kPageDown},
    {"Insert", HostKey::kInsert},
    {"Delete", HostKey::kDelete},
    // A key the layout gives no value, or the first half of a composed
    // character: a character key all the same.
    {"Unidentified", HostKey::kCharacter},
    {"Dead", HostKey::kCharacter},
};

// 1..12 for "F1".."F12", else 0.
int FunctionNumber(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
    int number = 0;
    for (const char c : name.substr(1)) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 12 ? number : 0;
}

// The one character a key value is made of; 0 when it is more or less.
char32_t SingleCharacter(std::string_view key) {
    const std::u32string decoded = CodePointsFromUtf8(key);
    return decoded.size() == 1 ? decoded[0] : 0;
}

HostKey MeaningOf(std::string_view key) {
    if (const int number = FunctionNumber(key)) return KeyAfter(HostKey::kF1, number - 1);
    for (const NamedKey& named : kMeanings)
        if (named.name == key) return named.key;
    return SingleCharacter(key) >= ' ' ? HostKey::kCharacter : HostKey::kOther;
}

}  // namespace

HostKey PlaceOf(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return KeyAfter(HostKey::kA, code[3] - 'A');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return code[5] == '0' ? HostKey::kDigit0 : KeyAfter(HostKey::kDigit1, code[5] - '1');
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
        return code[6] == '0' ? HostKey::kKeypad0 : KeyAfter(HostKey::kKeypad1, code[6] - '1');
    if (const int number = FunctionNumber(code)) return KeyAfter(HostKey::kF1, number - 1);
    for (const NamedKey& named : kPlaces)
        if (named.name == code) return named.key;
    return HostKey::kOther;
}

HostKeyDown HostKeyDownOf(const DomKeyEvent& event) {
    HostKeyDown down;
    down.place = PlaceOf(event.code);
    down.meaning = MeaningOf(event.key);
    if (down.meaning == HostKey::kCharacter) down.character = FoldCase(SingleCharacter(event.key));
    down.modifiers.shift = event.shift;
    // AltGr types the layout's character: no Alt for the PC. Ctrl with Alt
    // is AltGr on some systems; the translation lets its character count.
    down.modifiers.ctrl = event.ctrl;
    if (!event.altGraph || event.ctrl) {
        down.modifiers.leftAlt = event.leftAlt;
        down.modifiers.rightAlt = event.rightAlt;
    }
    down.repeat = event.repeat;
    return down;
}

PcKeyAction TranslateDomKeyDown(PcKeyTranslator& translator, const DomKeyEvent& event,
                                std::vector<std::string>& keys) {
    const PcKeyAction action = TranslateKeyDown(translator, HostKeyDownOf(event), keys);
    // The value of a key that types one character is its text.
    if (SingleCharacter(event.key) >= ' ') TranslateText(translator, event.key, keys);
    return action;
}

void TranslateDomKeyUp(PcKeyTranslator& translator, const DomKeyEvent& event,
                       std::vector<std::string>& keys) {
    TranslateKeyUp(translator, PlaceOf(event.code), keys);
}
