// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/printable_text.h"

namespace {

// The length of the well-formed UTF-8 character at the start of text, 0 when
// it is not one (overlong forms, surrogates and values past U+10FFFF too).
size_t Utf8CharacterLength(std::string_view text, char32_t& value) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

bool IsControl(char32_t value) { return value < 0x20 || (value >= 0x7F && value <= 0x9F); }

}  // namespace

std::string PrintableText(std::string_view text, PrintableRange range, size_t maxBytes) {
    std::string out;
    out.reserve(text.size() < maxBytes ? text.size() : maxBytes);
    while (!text.empty()) {
        char32_t value = 0;
        size_t length = Utf8CharacterLength(text, value);
        const bool keep = length > 0 && !IsControl(value) && (range == PrintableRange::kUtf8 || length == 1);
        // A UTF-8 control is one '?'; in ASCII every other byte is one.
        if (!keep && (length == 0 || range == PrintableRange::kAscii)) length = 1;
        const size_t shown = keep ? length : 1;
        if (out.size() + shown > maxBytes) break;
        if (keep) {
            out.append(text.substr(0, length));
        } else {
            out.push_back('?');
        }
        text.remove_prefix(length);
    }
    return out;
}
