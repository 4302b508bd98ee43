// SPDX-License-Identifier: GPL-2.0-or-later
// The picture scaled into a 32-bit pixel buffer on the CPU: the window
// surface's pixels, or a texture's. Pure arithmetic, for every host that
// scales on the CPU and its tests.
//
// The result is the one the sharp scale gives on a graphics card: at a whole
// multiple every picture pixel becomes a block of equal pixels; at any other
// scale the picture is enlarged by nearest neighbour to the next whole
// multiple and that is reduced linearly (texel centres, clamped at the
// border), so only the pixels on the edges between picture pixels are
// blends. Only the part of the window a changed rectangle of the picture
// reaches is drawn again (changed_area.h finds it).
#pragma once

#include <cstdint>
#include <vector>

#include "host_common/changed_area.h"
#include "host_common/picture_layout.h"

// What one output column (or row) shows: picture column (row) first, blended
// with second by weight / 256; weight 0 is first alone.
struct ScaleTap {
    int16_t first;
    int16_t second;
    uint16_t weight;
};

// The taps of every output column and row of the picture's rectangle for a
// layout; made again when the layout changes.
struct ScaleMap {
    PictureLayout layout{0, 0, 0, 0, 1, false};
    std::vector<ScaleTap> columns;
    std::vector<ScaleTap> rows;
    // The output columns as runs of equal taps: each run is one colour in a
    // row, so a row is drawn run by run rather than pixel by pixel.
    std::vector<int> runStarts;  // the first output column of each run, growing
};

void PrepareScale(ScaleMap& map, const PictureLayout& layout);

// The rectangle of the output that the pixels of a rectangle of the picture
// reach (empty where the picture is not shown).
PixelRect ScaledRect(const ScaleMap& map, const PixelRect& changed);

// Draws the output pixels a changed rectangle of the picture reaches into
// target (pitch in pixels, laid out as the whole output). attributes are
// the picture's 640 x 480 attributes, colours their 16 pixel values in the
// target's format with 8 bits to each byte (blends are formed byte by byte).
// Returns the output rectangle drawn.
PixelRect ScalePicture(const ScaleMap& map, const uint8_t* attributes, const uint32_t colours[16],
                       const PixelRect& changed, uint32_t* target, int pitchPixels);

// Fills the output outside the picture's rectangle with one pixel value.
void FillLetterbox(const PictureLayout& layout, int outputWidth, int outputHeight, uint32_t value,
                   uint32_t* target, int pitchPixels);
