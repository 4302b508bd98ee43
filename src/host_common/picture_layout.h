// SPDX-License-Identifier: GPL-2.0-or-later
// Where the 640 x 480 picture goes in the window, and how large the window
// starts. Pure arithmetic on sizes in real pixels, for the window code and
// its tests.
#pragma once

// The largest whole multiple of 640 x 480 that fits into 90% of the usable
// desktop (given in screen coordinates) counted in real pixels, at least 1.
// pixelsPerPoint is the display's scale: 2 on a screen at 200%.
int InitialWindowMultiple(int usableWidth, int usableHeight, double pixelsPerPoint);

// The picture's place in an output of the given size, and how it is scaled.
struct PictureLayout {
    int x;  // the destination rectangle, in output pixels
    int y;
    int width;
    int height;
    // The picture is first enlarged by nearest neighbour to this whole
    // multiple of itself (1: not enlarged) ...
    int nearestMultiple;
    // ... and then scaled linearly to the destination, unless that multiple
    // already is the destination's size.
    bool linearToDestination;
};

// As large as the output allows with the 4:3 shape kept, centred, the rest
// black. At a whole-number scale the picture is enlarged by nearest
// neighbour alone; at any other scale it is enlarged by nearest neighbour
// to the next whole multiple and then scaled down linearly, which keeps the
// pixels sharp with even edges.
PictureLayout LayoutPicture(int outputWidth, int outputHeight);

// Only whole multiples of the picture (the largest that fits), centred, the
// rest black. An output too small for the picture's own size gets the
// picture scaled down as LayoutPicture does, rather than cut.
PictureLayout LayoutWholePicture(int outputWidth, int outputHeight);

// The smallest window the picture is shown in, in real pixels.
constexpr int kMinimumWindowWidth = 320;
constexpr int kMinimumWindowHeight = 240;

// The window's starting size in real pixels: askedMultiple x 640 x 480 (0:
// InitialWindowMultiple's choice), made smaller, 4:3 kept, until it fits
// the usable desktop (in screen coordinates), but never below the minimum.
struct WindowSize {
    int width;
    int height;
};
WindowSize StartingWindowSize(int askedMultiple, int usableWidth, int usableHeight, double pixelsPerPoint);
