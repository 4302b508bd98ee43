// SPDX-License-Identifier: GPL-2.0-or-later
// Where two pictures differ: what a host draws or sends again after the
// game changed its picture. Pure arithmetic on 640 x 480 attributes, the
// same for every host.
#pragma once

#include <cstdint>

// A rectangle of pixels: of the picture, or of the output.
struct PixelRect {
    int x;
    int y;
    int width;
    int height;
};

// The smallest rectangle of the picture holding every pixel in which the
// two 640 x 480 pictures differ (empty when they are the same).
PixelRect ChangedRect(const uint8_t* before, const uint8_t* after);

// The pixels that differ within bounds (ChangedRect's), as a few
// rectangles of 16 x 16 tiles, clipped to bounds: a move changes two small
// discs whose bounding rectangle is mostly unchanged, and at a large scale
// each picture pixel left out is tens of window pixels not drawn or sent.
// Tiles that differ side by side make one rectangle, and rectangles of the
// same columns in consecutive rows of tiles one. Too many for the room
// given: bounds alone.
struct ChangedArea {
    static constexpr int kMostRects = 16;
    PixelRect rects[kMostRects];
    int count = 0;
};
ChangedArea ChangedTiles(const uint8_t* before, const uint8_t* after, const PixelRect& bounds);
