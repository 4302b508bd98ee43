// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/picture_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "services/machine.h"

// Turns window and desktop sizes into a starting window size and a destination rectangle for the
// 4:3 picture, from the arguments alone with no stored state. StartingWindowSize relies on
// InitialWindowMultiple when no multiple is asked for, and LayoutWholePicture hands outputs too
// small for one whole picture to LayoutPicture. InitialWindowMultiple rounds down: 1920 x 1080 at
// scale 1 gives min(17280 / 6400, 9720 / 4800) = 2.
int InitialWindowMultiple(int usableWidth, int usableHeight, double pixelsPerPoint) {
    const int64_t widthPixels = std::llround(usableWidth * pixelsPerPoint);
    const int64_t heightPixels = std::llround(usableHeight * pixelsPerPoint);
    // 640 m <= 0.9 w  <=>  m <= 9 w / 6400, in whole numbers.
    const int64_t byWidth = 9 * widthPixels / (10 * kScreenWidth);
    const int64_t byHeight = 9 * heightPixels / (10 * kScreenHeight);
    return static_cast<int>(std::max<int64_t>(1, std::min(byWidth, byHeight)));
}

PictureLayout LayoutPicture(int outputWidth, int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) return PictureLayout{0, 0, 0, 0, 1, false};

    // The side that limits the picture is filled; the other is 4:3 of it,
    // to the nearest pixel.
    int width = 0;
    int height = 0;
    int fullMultiple = 0;  // whole multiples the limiting side holds
    int nextMultiple = 0;  // the next whole multiple at or above the scale
    bool whole = false;
    // Cross-multiplied in 64 bits, so the shapes are compared without rounding or overflow. For
    // 1366 x 768, 4098 > 3072: the height limits, the picture is 1024 x 768 and nextMultiple is 2.
    if (int64_t(outputWidth) * 3 <= int64_t(outputHeight) * 4) {
        width = outputWidth;
        height = (outputWidth * 3 + 2) / 4;
        fullMultiple = width / kScreenWidth;
        nextMultiple = (width + kScreenWidth - 1) / kScreenWidth;
        whole = width % kScreenWidth == 0;
    } else {
        height = outputHeight;
        width = (outputHeight * 4 + 1) / 3;
        fullMultiple = height / kScreenHeight;
        nextMultiple = (height + kScreenHeight - 1) / kScreenHeight;
        whole = height % kScreenHeight == 0;
    }
    PictureLayout layout{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height, 1, false};
    if (whole && fullMultiple >= 1) {
        layout.nearestMultiple = fullMultiple;
    } else {
        // Rounding the multiple up means the linear step only shrinks; an output below 640 x 480
        // gets 1 and is simply reduced.
        layout.nearestMultiple = std::max(1, nextMultiple);
        layout.linearToDestination = true;
    }
    return layout;
}

PictureLayout LayoutWholePicture(int outputWidth, int outputHeight) {
    // 1920 x 1080 gives min(3, 2) = 2: a 1280 x 960 picture at 320, 60.
    const int multiple = std::min(outputWidth / kScreenWidth, outputHeight / kScreenHeight);
    if (multiple < 1) return LayoutPicture(outputWidth, outputHeight);
    const int width = kScreenWidth * multiple;
    const int height = kScreenHeight * multiple;
    return PictureLayout{
        (outputWidth - width) / 2, (outputHeight - height) / 2, width, height, multiple, false};
}

WindowSize StartingWindowSize(int askedMultiple, int usableWidth, int usableHeight, double pixelsPerPoint) {
    const int multiple =
        askedMultiple > 0 ? askedMultiple : InitialWindowMultiple(usableWidth, usableHeight, pixelsPerPoint);
    // Capped before narrowing to int, which also keeps the products by 3 and 4 below in range.
    const auto usableW =
        static_cast<int>(std::min<int64_t>(std::llround(usableWidth * pixelsPerPoint), 1 << 20));
    const auto usableH =
        static_cast<int>(std::min<int64_t>(std::llround(usableHeight * pixelsPerPoint), 1 << 20));
    int width = kScreenWidth * multiple;
    int height = kScreenHeight * multiple;
    if (width > usableW || height > usableH) {
        // The largest 4:3 that fits, in whole multiples where one fits.
        const int whole = std::min(usableW / kScreenWidth, usableH / kScreenHeight);
        if (whole >= 1) {
            width = kScreenWidth * whole;
            height = kScreenHeight * whole;
        } else if (int64_t(usableW) * 3 <= int64_t(usableH) * 4) {
            width = usableW;
            height = usableW * 3 / 4;
        } else {
            height = usableH;
            width = usableH * 4 / 3;
        }
    }
    // The minimum comes last and wins over the fit: a usable desktop of 300 x 200 still gives 320
    // x 240.
    return WindowSize{std::max(width, kMinimumWindowWidth), std::max(height, kMinimumWindowHeight)};
}
