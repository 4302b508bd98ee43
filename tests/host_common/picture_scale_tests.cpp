// SPDX-License-Identifier: GPL-2.0-or-later
// The picture scaled on the CPU: exact blocks at whole multiples, the
// graphics card's sharp scale elsewhere, and only what changed drawn again.
#include "host_common/picture_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "services/machine.h"

namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;
constexpr uint32_t kBlack = 0xFF000000u;

// Sixteen distinct colours, far apart, as ARGB.
void TestColours(uint32_t colours[16]) {
    for (int i = 0; i < 16; ++i) {
        colours[i] = 0xFF000000u | uint32_t((i * 53) % 256) << 16 | uint32_t((i * 97 + 40) % 256) << 8 |
                     uint32_t(255 - i * 15);
    }
}

// Random blocks and single pixels: plenty of edges of every kind.
std::vector<uint8_t> TestPicture(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> picture(kPixels);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            picture[size_t(y * kScreenWidth + x)] =
                static_cast<uint8_t>((x / 7 + y / 5 * 3 + (random() % 9 == 0 ? random() : 0)) % 16);
        }
    }
    return picture;
}

struct Output {
    int width;
    int height;
    std::vector<uint32_t> pixels;
    Output(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0x12345678u) {}
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Output ScaleWhole(int width, int height, const std::vector<uint8_t>& picture, const uint32_t colours[16]) {
    Output output(width, height);
    const PictureLayout layout = LayoutPicture(width, height);
    ScaleMap map;
    PrepareScale(map, layout);
    FillLetterbox(layout, width, height, kBlack, output.pixels.data(), width);
    ScalePicture(map, picture.data(), colours, PixelRect{0, 0, kScreenWidth, kScreenHeight},
                 output.pixels.data(), width);
    return output;
}

TEST(ScalePicture, WholeMultiplesAreBlocksOfThePicturesPixels) {
    // Given a picture and a window at 2x and 3x (one with bars at the sides,
    // one with bars above and below), then every window pixel is the colour
    // of the picture pixel it covers and the bars are black.
    uint32_t colours[16];
    TestColours(colours);
    const std::vector<uint8_t> picture = TestPicture(1);
    struct Case {
        int width, height, multiple, x, y;
    };
    for (const Case c : {Case{1280, 960, 2, 0, 0}, Case{1400, 960, 2, 60, 0}, Case{1920, 1500, 3, 0, 30}}) {
        const Output output = ScaleWhole(c.width, c.height, picture, colours);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int px = x - c.x, py = y - c.y;
                const bool inside = px >= 0 && py >= 0 && px < 640 * c.multiple && py < 480 * c.multiple;
                const uint32_t expected =
                    inside ? colours[picture[size_t(py / c.multiple * kScreenWidth + px / c.multiple)]]
                           : kBlack;
                wrong += output.at(x, y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << c.width << " x " << c.height;
    }
}

// The sharp scale as a graphics card does it, worked out pixel by pixel in
// double precision: the picture enlarged by nearest neighbour to the whole
// multiple, then sampled bilinearly at each output pixel's centre (texel
// centres at half-integers, coordinates clamped to the border).
Output SampledLikeACard(int width, int height, const std::vector<uint8_t>& picture,
                        const uint32_t colours[16]) {
    Output output(width, height);
    std::fill(output.pixels.begin(), output.pixels.end(), kBlack);
    const PictureLayout layout = LayoutPicture(width, height);
    const int m = layout.nearestMultiple;
    const auto sample = [](double centre, int enlarged, int& low, int& high, double& fraction) {
        const double u = std::clamp(centre - 0.5, 0.0, double(enlarged - 1));
        low = static_cast<int>(u);
        high = std::min(low + 1, enlarged - 1);
        fraction = u - low;
    };
    for (int y = 0; y < layout.height; ++y) {
        int top = 0, bottom = 0;
        double down = 0;
        sample((y + 0.5) * kScreenHeight * m / layout.height, kScreenHeight * m, top, bottom, down);
        for (int x = 0; x < layout.width; ++x) {
            int left = 0, right = 0;
            double across = 0;
            sample((x + 0.5) * kScreenWidth * m / layout.width, kScreenWidth * m, left, right, across);
            const auto texel = [&](int column, int row) {
                return colours[picture[size_t(row / m * kScreenWidth + column / m)]];
            };
            uint32_t value = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const auto channel = [&](uint32_t c) { return double((c >> shift) & 0xFF); };
                const double mixed =
                    (channel(texel(left, top)) * (1 - across) + channel(texel(right, top)) * across) *
                        (1 - down) +
                    (channel(texel(left, bottom)) * (1 - across) + channel(texel(right, bottom)) * across) *
                        down;
                value |= uint32_t(std::lround(mixed)) << shift;
            }
            output.pixels[size_t(layout.y + y) * size_t(width) + size_t(layout.x + x)] = value;
        }
    }
    return output;
}

int ChannelDifference(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

TEST(ScalePicture, OtherScalesAreTheCardsSharpScale) {
    // Given window sizes at no whole multiple (full screen 1920 x 1080 is
    // 2.25x, 3840 x 2160 4.5x, and sizes below the picture's own), then every
    // pixel is within 2/255 per channel of the card's sharp scale, the bars
    // are black, and blends are few where the picture is enlarged: the
    // pixels inside a picture pixel keep its colour exactly.
    uint32_t colours[16];
    TestColours(colours);
    const std::vector<uint8_t> picture = TestPicture(2);
    struct Case {
        int width, height;
        double mostBlended;  // share of the pixels
    };
    for (const Case c :
         {Case{1920, 1080, 0.3}, Case{1000, 700, 0.5}, Case{3840, 2160, 0.15}, Case{500, 400, 1.0}}) {
        const Output mine = ScaleWhole(c.width, c.height, picture, colours);
        const Output card = SampledLikeACard(c.width, c.height, picture, colours);
        int largest = 0;
        int differing = 0;
        int blended = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int difference = ChannelDifference(mine.at(x, y), card.at(x, y));
                largest = std::max(largest, difference);
                differing += difference != 0;
                blended += std::find(colours, colours + 16, mine.at(x, y)) == colours + 16 &&
                           mine.at(x, y) != kBlack;
            }
        }
        EXPECT_LE(largest, 2) << c.width << " x " << c.height;
        EXPECT_LE(differing, blended) << c.width << " x " << c.height;
        EXPECT_LT(blended, c.mostBlended * c.width * c.height) << c.width << " x " << c.height;
    }
}

TEST(ScalePicture, AChangedRectangleRedrawsWhatAWholeRedrawWould) {
    // Given a window drawn whole, when a rectangle of the picture changes and
    // only it is drawn again, then the window equals a whole drawing of the
    // new picture, and the rectangle drawn is no larger than what the change
    // reaches (one picture pixel around it at most at a blending scale).
    uint32_t colours[16];
    TestColours(colours);
    for (const auto& [width, height] : {std::pair{1280, 960}, std::pair{1920, 1080}, std::pair{900, 700}}) {
        std::vector<uint8_t> picture = TestPicture(3);
        Output output = ScaleWhole(width, height, picture, colours);
        const PixelRect changed{300, 450, 32, 16};  // four cells of the clock's row
        for (int y = changed.y; y < changed.y + changed.height; ++y)
            for (int x = changed.x; x < changed.x + changed.width; ++x)
                picture[size_t(y * kScreenWidth + x)] ^= 5;
        const PictureLayout layout = LayoutPicture(width, height);
        ScaleMap map;
        PrepareScale(map, layout);
        const PixelRect drawn =
            ScalePicture(map, picture.data(), colours, changed, output.pixels.data(), width);
        const Output whole = ScaleWhole(width, height, picture, colours);
        EXPECT_TRUE(output.pixels == whole.pixels) << width << " x " << height;
        const double scale = double(layout.width) / kScreenWidth;
        EXPECT_LE(drawn.width, (changed.width + 2) * scale + 1) << width << " x " << height;
        EXPECT_LE(drawn.height, (changed.height + 2) * scale + 1) << width << " x " << height;
        EXPECT_GE(drawn.width, changed.width * scale - 1) << width << " x " << height;
    }
}

TEST(ScaledRect, NothingOutsideThePicture) {
    ScaleMap map;
    PrepareScale(map, LayoutPicture(1280, 960));
    EXPECT_EQ(ScaledRect(map, PixelRect{0, 0, 0, 0}).width, 0);
    EXPECT_EQ(ScaledRect(map, PixelRect{700, 10, 20, 20}).width, 0);
    const PixelRect whole = ScaledRect(map, PixelRect{-5, -5, 1000, 1000});
    EXPECT_EQ(whole.x, 0);
    EXPECT_EQ(whole.width, 1280);
    EXPECT_EQ(whole.height, 960);
}

}  // namespace
