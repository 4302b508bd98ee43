// SPDX-License-Identifier: GPL-2.0-or-later
// The 8 x 16 code-page-437 font of the text grid (glyphs from GNU Unifont).
#pragma once

#include <cstdint>

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

// The 16 rows of a code's glyph, top first; the most significant bit of a
// row is its leftmost pixel. Codes 0 and 255 are blank.
const uint8_t* GlyphRows(uint8_t code);
