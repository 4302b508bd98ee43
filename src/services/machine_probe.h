// SPDX-License-Identifier: GPL-2.0-or-later
// What the tests look at inside the machine: the text cursor and the
// graphics point, which the game itself never asks for. Neither the game
// nor the shell may include this (the header check says so).
#pragma once

#include <cstdint>

// Where the next character goes. Column 81 means the cursor waits behind
// a full row.
struct TextCursor {
    int16_t row;
    int16_t column;
};
TextCursor CursorPosition();

// The graphics point the last drawing left, in pixels.
struct PixelPoint {
    int x;
    int y;
};
PixelPoint CurrentGraphicsPoint();
