// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/changed_area.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "services/machine.h"

// Compares two pictures of one byte per pixel, stored row after row, in two stages. ChangedRect
// finds the bounding rectangle of the differences, and ChangedTiles takes that rectangle as its
// bounds and splits it into fewer pixels where it can. Neither keeps any state between calls. The
// bounds must lie inside the picture, because tile columns and row addresses are formed from them
// unchecked.
PixelRect ChangedRect(const uint8_t* before, const uint8_t* after) {
    const auto rowDiffers = [&](int y) {
        return std::memcmp(before + std::ptrdiff_t(y) * kScreenWidth,
                           after + std::ptrdiff_t(y) * kScreenWidth, kScreenWidth) != 0;
    };
    int top = 0;
    while (top < kScreenHeight && !rowDiffers(top)) ++top;
    // Equal pictures must leave here: the scan for bottom has no limit of its own and relies on
    // row top differing to stop it.
    if (top == kScreenHeight) return PixelRect{0, 0, 0, 0};
    int bottom = kScreenHeight - 1;
    while (!rowDiffers(bottom)) --bottom;
    int left = kScreenWidth;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* a = before + std::ptrdiff_t(y) * kScreenWidth;
        const uint8_t* b = after + std::ptrdiff_t(y) * kScreenWidth;
        // Both scans stop at the extremes found so far, so a row can only widen the span, and a
        // row without differences leaves it as it is.
        int x = 0;
        while (x < left && a[x] == b[x]) ++x;
        left = std::min(left, x);
        int z = kScreenWidth - 1;
        while (z > right && a[z] == b[z]) --z;
        right = std::max(right, z);
    }
    return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

ChangedArea ChangedTiles(const uint8_t* before, const uint8_t* after, const PixelRect& bounds) {
    constexpr int kTile = 16;
    constexpr int kTileColumns = kScreenWidth / kTile;
    ChangedArea area;
    if (bounds.width <= 0 || bounds.height <= 0) return area;
    const int right = bounds.x + bounds.width;
    const int bottom = bounds.y + bounds.height;
    const int firstColumn = bounds.x / kTile;
    const int lastColumn = (right - 1) / kTile;
    // Tiles are aligned to the picture, not to bounds: with bounds.y 37 the first tile row starts
    // at 32, and rowTop brings it back to 37.
    for (int top = bounds.y / kTile * kTile; top < bottom; top += kTile) {
        const int rowTop = std::max(top, bounds.y);
        const int rowBottom = std::min(top + kTile, bottom);
        bool differs[kTileColumns] = {};
        for (int y = rowTop; y < rowBottom; ++y) {
            const uint8_t* a = before + std::ptrdiff_t(y) * kScreenWidth;
            const uint8_t* b = after + std::ptrdiff_t(y) * kScreenWidth;
            for (int column = firstColumn; column <= lastColumn; ++column) {
                if (!differs[column])
                    differs[column] = std::memcmp(a + column * kTile, b + column * kTile, kTile) != 0;
            }
        }
        for (int column = firstColumn; column <= lastColumn;) {
            if (!differs[column]) {
                ++column;
                continue;
            }
            int end = column;
            while (end <= lastColumn && differs[end]) ++end;
            // end is one past the last differing tile. Tiles 2 and 3 cover 32 to 63; with bounds
            // from 35 up to but not including 60, the run gets x 35 and width 25.
            const PixelRect run{std::max(column * kTile, bounds.x), rowTop,
                                std::min(end * kTile, right) - std::max(column * kTile, bounds.x),
                                rowBottom - rowTop};
            column = end;
            // A rectangle ending just above with the same columns grows.
            bool merged = false;
            for (int i = 0; i < area.count && !merged; ++i) {
                PixelRect& above = area.rects[i];
                if (above.x == run.x && above.width == run.width && above.y + above.height == run.y) {
                    above.height += run.height;
                    merged = true;
                }
            }
            if (merged) continue;
            // With no slot left for another run, the whole bounds replaces the list, so no change
            // is lost.
            if (area.count == ChangedArea::kMostRects) {
                area.rects[0] = bounds;
                area.count = 1;
                return area;
            }
            area.rects[area.count++] = run;
        }
    }
    return area;
}
