// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/picture_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "services/machine.h"

namespace {

// Scales the picture into a pixel buffer by working out once per layout which picture pixels each
// output column and row shows, then reusing those taps for every redraw. PrepareScale must run
// first and again after a layout change, since ScaledRect and ScalePicture read the taps and runs
// it leaves in the ScaleMap. ScalePicture asks ScaledRect which output a change reaches and draws
// just that; FillLetterbox paints the surroundings separately. Weights are fixed point, with 256
// standing for one.
constexpr int kWeightOne = 256;

// The taps of one axis: outputLength pixels showing pictureLength ones.
std::vector<ScaleTap> AxisTaps(int outputLength, int pictureLength, int multiple, bool linear) {
    std::vector<ScaleTap> taps(static_cast<size_t>(std::max(0, outputLength)));
    if (!linear) {
        for (int x = 0; x < outputLength; ++x) {
            // At twice the size, output pixel 3 of 1280 shows picture pixel 3 * 640 / 1280 = 1. A
            // length of 0 never gets here, so the division is sound.
            const auto at = static_cast<int16_t>(int64_t(x) * pictureLength / outputLength);
            taps[size_t(x)] = {at, at, 0};
        }
        return taps;
    }
    // Output pixel x's centre in the enlarged picture, whose texel centres
    // lie at whole numbers plus a half; clamped at the border.
    const int enlarged = pictureLength * multiple;
    for (int x = 0; x < outputLength; ++x) {
        // With 1000 output pixels for 640 at multiple 2, enlarged is 1280 and x = 1 gives u =
        // 1.42. That lies between texels 1 and 2, which belong to picture pixels 0 and 1, so the
        // tap is {0, 1, 108}.
        const double u = (x + 0.5) * enlarged / outputLength - 0.5;
        if (u <= 0) {
            taps[size_t(x)] = {0, 0, 0};
            continue;
        }
        const int low = static_cast<int>(std::floor(u));
        const int high = std::min(low + 1, enlarged - 1);
        const auto first = static_cast<int16_t>(low / multiple);
        const auto second = static_cast<int16_t>(high / multiple);
        const auto weight = static_cast<int>(std::lrint((u - low) * kWeightOne));
        // Both texels in one picture pixel need no blend. Storing first twice with weight 0 gives
        // equal results equal taps, which SameTap depends on to form runs and copy rows.
        if (first == second || weight == 0) {
            // Also the form for a weight that rounded to nothing.
            taps[size_t(x)] = {first, first, 0};
        } else if (weight >= kWeightOne) {
            // Rounding can reach the full 256; the tap then becomes second alone, so a stored
            // blend weight stays within 1 to 255.
            taps[size_t(x)] = {second, second, 0};
        } else {
            taps[size_t(x)] = {first, second, static_cast<uint16_t>(weight)};
        }
    }
    return taps;
}

// The output pixels [begin, end) of one axis whose taps reach picture
// pixels [low, high]; taps grow along the axis.
void TapRange(const std::vector<ScaleTap>& taps, int low, int high, int& begin, int& end) {
    // The last picture pixel a tap shows. Both searches need first and this value never to fall
    // along the axis. In the 1000-pixel example, a change to picture column 1 gives the output
    // range [1, 4), including the blended columns on both its edges.
    const auto reaches = [](const ScaleTap& tap) { return tap.weight != 0 ? tap.second : tap.first; };
    const auto from = std::partition_point(taps.begin(), taps.end(),
                                           [&](const ScaleTap& tap) { return reaches(tap) < low; });
    const auto to =
        std::partition_point(from, taps.end(), [&](const ScaleTap& tap) { return tap.first <= high; });
    begin = static_cast<int>(from - taps.begin());
    end = static_cast<int>(to - taps.begin());
}

// Mixes each byte on its own, so the order of the colour channels does not matter. The two weights
// add up to 256, so a byte stays within 255 and cannot spill into its neighbour; adding half of
// 256 rounds to nearest: 0 and 255 at weight 108 give 108.
uint32_t Blend(uint32_t a, uint32_t b, unsigned weight) {
    if (a == b) return a;  // most neighbours in the picture share a colour
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned mixed = (((a >> shift) & 0xFF) * (kWeightOne - weight) +
                                ((b >> shift) & 0xFF) * weight + kWeightOne / 2) /
                               kWeightOne;
        result |= uint32_t(mixed) << shift;
    }
    return result;
}

// Four pixels blended across and down in one step, rounded once.
uint32_t Blend2(uint32_t a, uint32_t b, uint32_t c, uint32_t d, unsigned across, unsigned down) {
    if (a == b && a == c && a == d) return a;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned top = ((a >> shift) & 0xFF) * (kWeightOne - across) + ((b >> shift) & 0xFF) * across;
        const unsigned bottom =
            ((c >> shift) & 0xFF) * (kWeightOne - across) + ((d >> shift) & 0xFF) * across;
        // The sums still carry both weights, a factor of 65536, until this single division; the
        // largest, 255 * 65536 plus the rounding half, fits in 32 bits.
        const unsigned mixed = (top * (kWeightOne - down) + bottom * down + kWeightOne * kWeightOne / 2) /
                               (kWeightOne * kWeightOne);
        result |= uint32_t(mixed) << shift;
    }
    return result;
}

bool SameTap(const ScaleTap& a, const ScaleTap& b) {
    return a.first == b.first && a.second == b.second && a.weight == b.weight;
}

void FillRect(uint32_t* target, int pitchPixels, int x, int y, int width, int height, uint32_t value) {
    for (int row = y; row < y + height; ++row) {
        uint32_t* line = target + std::ptrdiff_t(row) * pitchPixels + x;
        std::fill(line, line + width, value);
    }
}

}  // namespace

void PrepareScale(ScaleMap& map, const PictureLayout& layout) {
    map.layout = layout;
    // At least 1, because AxisTaps divides by it.
    const int multiple = std::max(1, layout.nearestMultiple);
    map.columns = AxisTaps(layout.width, kScreenWidth, multiple, layout.linearToDestination);
    map.rows = AxisTaps(layout.height, kScreenHeight, multiple, layout.linearToDestination);
    map.runStarts.clear();
    for (size_t x = 0; x < map.columns.size(); ++x) {
        // Column 0 always opens a run, so ScalePicture's search finds a run at or before any
        // column it draws.
        if (x == 0 || !SameTap(map.columns[x], map.columns[x - 1])) map.runStarts.push_back(int(x));
    }
}

PixelRect ScaledRect(const ScaleMap& map, const PixelRect& changed) {
    const int left = std::max(0, changed.x);
    const int top = std::max(0, changed.y);
    // Clipped to the picture, then made inclusive by the - 1, as TapRange expects; a change wholly
    // outside leaves left > right or top > bottom.
    const int right = std::min(kScreenWidth, changed.x + changed.width) - 1;
    const int bottom = std::min(kScreenHeight, changed.y + changed.height) - 1;
    if (left > right || top > bottom || map.columns.empty() || map.rows.empty()) {
        return PixelRect{map.layout.x, map.layout.y, 0, 0};
    }
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    TapRange(map.columns, left, right, x0, x1);
    TapRange(map.rows, top, bottom, y0, y1);
    return PixelRect{map.layout.x + x0, map.layout.y + y0, x1 - x0, y1 - y0};
}

PixelRect ScalePicture(const ScaleMap& map, const uint8_t* attributes, const uint32_t colours[16],
                       const PixelRect& changed, uint32_t* target, int pitchPixels) {
    const PixelRect out = ScaledRect(map, changed);
    if (out.width <= 0 || out.height <= 0) return out;
    // Back to positions within the picture's rectangle, which is how the taps are indexed.
    const int x0 = out.x - map.layout.x;
    const int y0 = out.y - map.layout.y;
    const auto colour = [&](const uint8_t* row, int column) {
        return colours[row[column] & (kAttributeCount - 1)];
    };
    // The run holding the first column drawn.
    const auto firstRun = std::upper_bound(map.runStarts.begin(), map.runStarts.end(), x0) - 1;
    // Starts empty in each call, so the first row is drawn in full and a copy only ever reads a
    // row written by this same call.
    const ScaleTap* previous = nullptr;
    for (int y = y0; y < y0 + out.height; ++y) {
        uint32_t* line = target + std::ptrdiff_t(map.layout.y + y) * pitchPixels + out.x;
        const ScaleTap& down = map.rows[size_t(y)];
        // Rows of the same taps are the same pixels: copied.
        if (previous != nullptr && SameTap(*previous, down)) {
            std::memcpy(line, line - pitchPixels, size_t(out.width) * sizeof(uint32_t));
            continue;
        }
        previous = &down;
        const uint8_t* upper = attributes + std::ptrdiff_t(down.first) * kScreenWidth;
        const uint8_t* lower = attributes + std::ptrdiff_t(down.second) * kScreenWidth;
        if (!map.layout.linearToDestination) {
            // Whole multiples: no blends, each pixel its picture pixel.
            for (int x = x0; x < x0 + out.width; ++x)
                line[x - x0] = colour(upper, map.columns[size_t(x)].first);
            continue;
        }
        // Starts at the run holding x0, which may begin left of it, and stops at the first run
        // past the drawn part.
        for (auto run = firstRun; run != map.runStarts.end() && *run < x0 + out.width; ++run) {
            // The run is cut to the drawn columns at both ends; the last run has no successor and
            // ends with the columns.
            const int begin = std::max(*run, x0);
            const int end = std::min(run + 1 != map.runStarts.end() ? *(run + 1) : int(map.columns.size()),
                                     x0 + out.width);
            const ScaleTap& across = map.columns[size_t(*run)];
            uint32_t value = colour(upper, across.first);
            // Uses the fewest source pixels the weights call for: one, two across, two down, or
            // four where a column edge crosses a row edge.
            if (down.weight == 0) {
                if (across.weight != 0) value = Blend(value, colour(upper, across.second), across.weight);
            } else if (across.weight == 0) {
                value = Blend(value, colour(lower, across.first), down.weight);
            } else {
                value = Blend2(value, colour(upper, across.second), colour(lower, across.first),
                               colour(lower, across.second), across.weight, down.weight);
            }
            std::fill(line + (begin - x0), line + (end - x0), value);
        }
    }
    return out;
}

void FillLetterbox(const PictureLayout& layout, int outputWidth, int outputHeight, uint32_t value,
                   uint32_t* target, int pitchPixels) {
    if (layout.width <= 0 || layout.height <= 0) {
        FillRect(target, pitchPixels, 0, 0, outputWidth, outputHeight, value);
        return;
    }
    // The top and bottom bands take the full width and the side bands only the picture's height,
    // so the corners are not filled twice. For a 1024 x 768 picture in 1366 x 768, the first two
    // are empty and each side is 171 wide.
    FillRect(target, pitchPixels, 0, 0, outputWidth, layout.y, value);
    FillRect(target, pitchPixels, 0, layout.y + layout.height, outputWidth,
             outputHeight - layout.y - layout.height, value);
    FillRect(target, pitchPixels, 0, layout.y, layout.x, layout.height, value);
    FillRect(target, pitchPixels, layout.x + layout.width, layout.y, outputWidth - layout.x - layout.width,
             layout.height, value);
}
