// SPDX-License-Identifier: GPL-2.0-or-later
// Reading text back off the screen, for the tests: each 8 x 16 cell is
// compared with the font's glyphs drawn in attribute 15 on attribute 0.
#pragma once

#include <string>

// The character in the cell at (row, column), both from 1; '\x01'..'\xff'
// or ' '. Returns '?' for a cell that holds no glyph of the font exactly.
char TextCellAt(int row, int column);
// Columns first..last of a row as a string of code-page-437 bytes.
std::string TextAt(int row, int firstColumn, int lastColumn);
// The whole row, 80 characters.
std::string TextRow(int row);
