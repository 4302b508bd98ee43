// SPDX-License-Identifier: GPL-2.0-or-later
// Block operations on the picture for the text and drawing units: whole
// rows moved or filled at once and runs of pixels in one row, so that a
// scroll or a glyph costs a few memory moves instead of a call per pixel.
// Each marks the picture changed only where a pixel got a different value.
#pragma once

#include <cstdint>

// Rows fromRow .. fromRow + rowCount - 1 copied onto the rows from toRow
// (the two bands may overlap). Every row lies on the screen.
void MovePixelRows(int toRow, int fromRow, int rowCount);
// Rows firstRow .. endRow - 1 in one attribute. Every row lies on the screen.
void FillPixelRows(int firstRow, int endRow, uint8_t attribute);
// count attributes from (x, y) to the right; what lies off the screen is
// left out.
void SetPixelRun(int x, int y, const uint8_t* attributes, int count);
// Pixels left .. right (inclusive) of row y in one attribute; what lies off
// the screen is left out.
void FillPixelRun(int y, int left, int right, uint8_t attribute);
