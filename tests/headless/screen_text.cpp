// SPDX-License-Identifier: GPL-2.0-or-later
#include "headless/screen_text.h"

#include <cstdint>

#include "services/font.h"
#include "services/machine.h"

namespace {

// A cell matches only when all 128 pixels agree, so text drawn in any other attribute is no match
// either. Cell (2, 3) starts at pixel x = 16, y = 16.
bool CellShowsGlyph(int row, int column, uint8_t code) {
    const uint8_t* glyph = GlyphRows(code);
    const int left = 8 * (column - 1);
    const int top = 16 * (row - 1);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The highest bit of a glyph row is its leftmost pixel: 0x80 lights x = 0 alone.
            const bool lit = (glyph[y] >> (7 - x)) & 1;
            if (PixelAt(left + x, top + y) != (lit ? kTextAttribute : 0)) return false;
        }
    }
    return true;
}

}  // namespace

char TextCellAt(int row, int column) {
    // A blank first: many glyphs share the empty cell (NUL, 255, blank).
    if (CellShowsGlyph(row, column, ' ')) return ' ';
    // An int counter, because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int code = 1; code < 256; ++code) {
        if (CellShowsGlyph(row, column, static_cast<uint8_t>(code))) return static_cast<char>(code);
    }
    return '?';
}

std::string TextAt(int row, int firstColumn, int lastColumn) {
    std::string text;
    for (int column = firstColumn; column <= lastColumn; ++column) text.push_back(TextCellAt(row, column));
    return text;
}

std::string TextRow(int row) { return TextAt(row, 1, kTextColumns); }
