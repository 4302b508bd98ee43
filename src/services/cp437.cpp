// SPDX-License-Identifier: GPL-2.0-or-later
#include "services/cp437.h"

#include <cstdint>

namespace {

// Codes 0..31 and 128..255; 32..126 are ASCII and 127 is the house.
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0 shows as a blank
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C,
    0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kHouse = 0x2302;
// Indexed by code minus 128, so the order of the entries is the mapping: byte 225 reads entry 97,
// 0x00DF, the sharp s. Cp437Byte searches the same table backwards, so an edit here changes both
// directions.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Every code point of the table lies below U+10000: at most three bytes.
void AppendUtf8(std::string& out, char32_t point) {
    // The lead byte carries the top bits and each following byte six more: 0xE4 becomes C3 A4, and
    // the house, 0x2302, becomes E2 8C 82.
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (point >> 6)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

// Look-alikes a keyboard may type for a code page character.
struct Cp437Alias {
    char32_t character;
    uint8_t byte;
};
// Looked at only after the code page itself has no match, so an entry here cannot override a real
// character of the table.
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
    // The search starts at 128, so the pictures of codes 0..31 are not found: the section sign,
    // 0x00A7, stands only in kLow and gives 0.
    for (int code = 128; code < 256; ++code) {
        if (Cp437ToCodePoint(static_cast<unsigned char>(code)) == character)
            return static_cast<uint8_t>(code);
    }
    for (const Cp437Alias& alias : kCp437Aliases) {
        if (alias.character == character) return alias.byte;
    }
    return 0;
}

}  // namespace

char32_t Cp437ToCodePoint(unsigned char code) {
    if (code < 32) return kLow[code];
    if (code < 127) return code;
    if (code == 127) return kHouse;
    // The tests above leave only 128..255 here, which keeps the index within 0..127.
    return kHigh[code - 128];
}

std::string Cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char byte : text) AppendUtf8(out, Cp437ToCodePoint(static_cast<unsigned char>(byte)));
    return out;
}

// Decodes one sequence per turn: the lead byte sets the length and the first bits, the loop below
// adds the rest. SingleCharacter in web_keys.cpp relies on getting one element per character.
std::u32string CodePointsFromUtf8(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        // Unsigned, because where char is signed a byte such as 0xC3 would be negative and pass
        // the ASCII test below.
        const auto lead = static_cast<unsigned char>(text[i]);
        // Stays 0 for a byte that cannot lead, such as a stray 0x80..0xBF, and so marks it
        // invalid.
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
        // The length is checked before any following byte is read, so a sequence cut off at the
        // end of the text is not read past it.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            // For C3 A4 the lead leaves 3, and 3 << 6 | 0x24 gives 0xE4.
            value = (value << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a good character right after a broken lead survives: C3
            // 41 gives 0xFFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

std::string Cp437FromUtf8(std::string_view text) {
    std::string out;
    for (const char32_t character : CodePointsFromUtf8(text)) {
        const uint8_t byte = Cp437Byte(character);
        // Characters without a byte are dropped, among them line ends, other control codes and the
        // 0xFFFD of malformed input, so the result can be shorter than the text.
        if (byte != 0) out.push_back(static_cast<char>(byte));
    }
    return out;
}
