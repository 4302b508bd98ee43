// SPDX-License-Identifier: GPL-2.0-or-later
// The window's starting size and the picture's place and scaling in it.
#include "host_common/picture_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct DesktopCase {
    int usableWidth;
    int usableHeight;
    double pixelsPerPoint;
    int expectedMultiple;
};

TEST(InitialWindowMultiple, LargestWholeMultipleInNinetyPercentOfTheRealPixels) {
    const DesktopCase cases[] = {
        // 90% of 1920 x 1080 is 1728 x 972: 2 x 480 = 960 fits, 3 x 480 does not.
        {1920, 1080, 1.0, 2},
        // A panel takes 40 rows: 90% of 1040 is 936 < 960, so only 1.
        {1920, 1040, 1.0, 1},
        // 90% of 2560 x 1440 is 2304 x 1296: 2 (3 x 480 = 1440 > 1296).
        {2560, 1440, 1.0, 2},
        // 90% of 3840 x 2160 is 3456 x 1944: 4 x 480 = 1920 fits, 5 x 640 = 3200 would too,
        // but 5 x 480 = 2400 does not.
        {3840, 2160, 1.0, 4},
        // The same screen at 200%: 1920 x 1080 points are 3840 x 2160 pixels.
        {1920, 1080, 2.0, 4},
        // 150%: 1280 x 720 points are 1920 x 1080 pixels.
        {1280, 720, 1.5, 2},
        // Exactly on the limit: 90% of 1600 x 1200 is 1440 x 1080 = 2.25 x 480, so 2.
        {1600, 1200, 1.0, 2},
        // Width-bound: 90% of 1400 is 1260 < 1280, so 1 although the height allows 4.
        {1400, 2400, 1.0, 1},
        // Too small for even one: still 1.
        {640, 480, 1.0, 1},
        {0, 0, 1.0, 1},
    };
    for (const DesktopCase& c : cases) {
        EXPECT_EQ(InitialWindowMultiple(c.usableWidth, c.usableHeight, c.pixelsPerPoint), c.expectedMultiple)
            << c.usableWidth << " x " << c.usableHeight << " at " << c.pixelsPerPoint;
    }
}

TEST(InitialWindowMultiple, BoundaryOfNinetyPercentIsInclusive) {
    // Given a usable height of exactly 960 / 0.9 = 1066.67: 1067 rows give 960.3, room for 2;
    // 1066 give 959.4, not.
    EXPECT_EQ(InitialWindowMultiple(4000, 1067, 1.0), 2);
    EXPECT_EQ(InitialWindowMultiple(4000, 1066, 1.0), 1);
}

struct OutputCase {
    int outputWidth;
    int outputHeight;
    PictureLayout expected;
};

TEST(LayoutPicture, WholeMultiplesByNearestNeighbourOtherSizesSharp) {
    const OutputCase cases[] = {
        // The picture's own size and exact multiples: nearest neighbour alone.
        {640, 480, {0, 0, 640, 480, 1, false}},
        {1280, 960, {0, 0, 1280, 960, 2, false}},
        {2560, 1920, {0, 0, 2560, 1920, 4, false}},
        // Taller than 4:3: the width limits, 2 x, black bands of 20 rows above and below.
        {1280, 1000, {0, 20, 1280, 960, 2, false}},
        // Wider than 4:3: the height limits; 1440 = 3 x 480, centred at (2560 - 1920) / 2 = 320.
        {2560, 1440, {320, 0, 1920, 1440, 3, false}},
        // Full screen 1920 x 1080: 1440 x 1080 at x 240, scale 2.25: 3 x, then linear down.
        {1920, 1080, {240, 0, 1440, 1080, 3, true}},
        // 1366 x 768: 1024 x 768 at x 171, scale 1.6: 2 x, then linear down.
        {1366, 768, {171, 0, 1024, 768, 2, true}},
        // 3840 x 2160: 2880 x 2160 at x 480, scale 4.5: 5 x, then linear down.
        {3840, 2160, {480, 0, 2880, 2160, 5, true}},
        // One pixel past 2 x: 1281 x 961, 4:3 of 1281 is 960.75, so 961; sharp from 3 x.
        {1281, 961, {0, 0, 1281, 961, 3, true}},
        // Smaller than the picture: linear straight from it; 500 x 3/4 = 375, centred at y 12.
        {500, 400, {0, 12, 500, 375, 1, true}},
        // Nothing to draw in.
        {0, 0, {0, 0, 0, 0, 1, false}},
    };
    for (const OutputCase& c : cases) {
        const PictureLayout got = LayoutPicture(c.outputWidth, c.outputHeight);
        const PictureLayout& want = c.expected;
        EXPECT_EQ(got.x, want.x) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(got.y, want.y) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(got.width, want.width) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(got.height, want.height) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(got.nearestMultiple, want.nearestMultiple) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(got.linearToDestination, want.linearToDestination)
            << c.outputWidth << " x " << c.outputHeight;
    }
}

TEST(LayoutPicture, KeepsFourToThreeWithinAPixelForEverySize) {
    // Whatever the window, the picture fills one side, stays inside, is centred and keeps its shape.
    for (int width = 1; width <= 2000; width += 7) {
        for (int height = 1; height <= 1500; height += 11) {
            const PictureLayout got = LayoutPicture(width, height);
            ASSERT_TRUE(got.width == width || got.height == height) << width << " x " << height;
            ASSERT_LE(got.x + got.width, width);
            ASSERT_LE(got.y + got.height, height);
            ASSERT_LE(std::abs(width - got.width - 2 * got.x), 1);
            ASSERT_LE(std::abs(height - got.height - 2 * got.y), 1);
            ASSERT_LE(std::abs(got.width * 3 - got.height * 4), 4) << width << " x " << height;
            // The nearest-neighbour stage never falls short of the destination.
            if (got.linearToDestination && got.width >= 640) {
                ASSERT_GE(got.nearestMultiple * 640, got.width) << width << " x " << height;
            }
        }
    }
}

TEST(LayoutWholePicture, OnlyWholeMultiplesCentredInBlack) {
    const OutputCase cases[] = {
        {1280, 960, {0, 0, 1280, 960, 2, false}},
        // Full screen 1920 x 1080: 2 x (1280 x 960) with bars all round, not 2.25 x.
        {1920, 1080, {320, 60, 1280, 960, 2, false}},
        // 3840 x 2160: 4 x, 2560 x 1920.
        {3840, 2160, {640, 120, 2560, 1920, 4, false}},
        // Just short of 3 x in one direction.
        {1920, 1439, {320, 239, 1280, 960, 2, false}},
        // Below the picture's own size: scaled down whole, as without the option.
        {500, 400, {0, 12, 500, 375, 1, true}},
    };
    for (const OutputCase& c : cases) {
        const PictureLayout got = LayoutWholePicture(c.outputWidth, c.outputHeight);
        const PictureLayout& want = c.expected;
        EXPECT_EQ(got.x, want.x) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(got.y, want.y) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(got.width, want.width) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(got.height, want.height) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(got.nearestMultiple, want.nearestMultiple) << c.outputWidth << " x " << c.outputHeight;
        EXPECT_EQ(got.linearToDestination, want.linearToDestination)
            << c.outputWidth << " x " << c.outputHeight;
    }
}

}  // namespace

TEST(StartingWindowSize, AskedMultipleFittedToTheDesktopNeverBelowTheMinimum) {
    struct Case {
        int asked;
        int usableWidth;
        int usableHeight;
        double pixelsPerPoint;
        WindowSize expected;
    };
    const Case cases[] = {
        // The host's own choice: the multiple InitialWindowMultiple gives.
        {0, 1920, 1080, 1.0, {1280, 960}},
        // As asked where it fits.
        {3, 2560, 1600, 1.0, {1920, 1440}},
        {1, 1920, 1080, 1.0, {640, 480}},
        // Too large: the largest whole multiple that fits (usable height 1040 holds 2).
        {4, 1920, 1040, 1.0, {1280, 960}},
        // Counted in real pixels: 1920 x 1080 points at 200% hold 4.
        {8, 1920, 1080, 2.0, {2560, 1920}},
        // Not even one multiple fits: 4:3 of the limiting side.
        {1, 800, 400, 1.0, {533, 400}},
        {1, 600, 700, 1.0, {600, 450}},
        // Below the minimum: the minimum.
        {1, 200, 100, 1.0, {320, 240}},
    };
    for (const Case& c : cases) {
        const WindowSize size = StartingWindowSize(c.asked, c.usableWidth, c.usableHeight, c.pixelsPerPoint);
        EXPECT_EQ(size.width, c.expected.width)
            << c.asked << " on " << c.usableWidth << " x " << c.usableHeight;
        EXPECT_EQ(size.height, c.expected.height)
            << c.asked << " on " << c.usableWidth << " x " << c.usableHeight;
    }
}
