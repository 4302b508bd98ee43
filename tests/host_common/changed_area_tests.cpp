// SPDX-License-Identifier: GPL-2.0-or-later
// What a host draws again after a change: the bounds of the differing
// pixels, and the few tiles within them that really differ.
#include "host_common/changed_area.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "services/machine.h"

namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;

TEST(ChangedRect, TheBoundsOfTheDifferingPixels) {
    std::vector<uint8_t> before(kPixels, 3);
    std::vector<uint8_t> after = before;
    const PixelRect none = ChangedRect(before.data(), after.data());
    EXPECT_EQ(none.width * none.height, 0);
    after[size_t(450 * kScreenWidth + 300)] = 4;  // one pixel
    PixelRect got = ChangedRect(before.data(), after.data());
    EXPECT_EQ(got.x, 300);
    EXPECT_EQ(got.y, 450);
    EXPECT_EQ(got.width, 1);
    EXPECT_EQ(got.height, 1);
    after[size_t(452 * kScreenWidth + 331)] = 4;  // and one below and to the right
    after[size_t(460 * kScreenWidth + 0)] = 4;    // and one at the left edge further down
    got = ChangedRect(before.data(), after.data());
    EXPECT_EQ(got.x, 0);
    EXPECT_EQ(got.y, 450);
    EXPECT_EQ(got.width, 332);
    EXPECT_EQ(got.height, 11);
    after[size_t(479 * kScreenWidth + 639)] = 9;  // the last pixel
    got = ChangedRect(before.data(), after.data());
    EXPECT_EQ(got.width, 640);
    EXPECT_EQ(got.height, 30);
}

}  // namespace

namespace {

bool Covered(const ChangedArea& area, int x, int y) {
    for (int i = 0; i < area.count; ++i) {
        const PixelRect& r = area.rects[i];
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    }
    return false;
}

// Every differing pixel lies in a rectangle, every rectangle within bounds.
void ExpectCoversTheChange(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                           const ChangedArea& area, const PixelRect& bounds) {
    ASSERT_GT(area.count, 0);
    for (int i = 0; i < area.count; ++i) {
        const PixelRect& r = area.rects[i];
        EXPECT_GE(r.x, bounds.x);
        EXPECT_GE(r.y, bounds.y);
        EXPECT_LE(r.x + r.width, bounds.x + bounds.width);
        EXPECT_LE(r.y + r.height, bounds.y + bounds.height);
    }
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (before[size_t(y * kScreenWidth + x)] != after[size_t(y * kScreenWidth + x)]) {
                ASSERT_TRUE(Covered(area, x, y)) << x << ", " << y;
            }
        }
    }
}

TEST(ChangedTiles, AMoveIsTwoDiscsNotTheirBoundingBox) {
    // Given a disc erased in one cell and drawn in the cell beside it, when
    // the change is taken as tiles, then the two discs are separate
    // rectangles that cover every changed pixel and leave out the gap between.
    std::vector<uint8_t> before(kPixels, 0);
    std::vector<uint8_t> after = before;
    const auto disc = [&](int cx, int cy, int radius, uint8_t value) {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    after[size_t(y * kScreenWidth + x)] = value;
    };
    disc(103, 211, 30, 4);
    disc(233, 211, 30, 4);
    const PixelRect bounds = ChangedRect(before.data(), after.data());
    const ChangedArea area = ChangedTiles(before.data(), after.data(), bounds);
    ExpectCoversTheChange(before, after, area, bounds);
    long drawn = 0;
    for (int i = 0; i < area.count; ++i) drawn += long(area.rects[i].width) * area.rects[i].height;
    EXPECT_LT(drawn, long(bounds.width) * bounds.height * 3 / 4);
    EXPECT_LE(area.count, 8);
}

TEST(ChangedTiles, ScatteredChangesFallBackToTheBounds) {
    // Given single pixels in more separate tiles than there is room for,
    // then the bounds are the one rectangle; nothing changed: none at all.
    std::vector<uint8_t> before(kPixels, 2);
    std::vector<uint8_t> after = before;
    EXPECT_EQ(ChangedTiles(before.data(), after.data(), ChangedRect(before.data(), after.data())).count, 0);
    for (int i = 0; i < 20; ++i) after[size_t((5 + i * 23) * kScreenWidth + 7 + i * 31)] = 9;
    const PixelRect bounds = ChangedRect(before.data(), after.data());
    const ChangedArea area = ChangedTiles(before.data(), after.data(), bounds);
    ASSERT_EQ(area.count, 1);
    EXPECT_EQ(area.rects[0].x, bounds.x);
    EXPECT_EQ(area.rects[0].width, bounds.width);
    EXPECT_EQ(area.rects[0].height, bounds.height);
    // A few changes on tile edges, in columns and rows of tiles that repeat.
    after = before;
    for (const auto& [x, y] : {std::pair{15, 15}, std::pair{16, 16}, std::pair{639, 479}, std::pair{320, 47}})
        after[size_t(y * kScreenWidth + x)] = 1;
    const PixelRect edges = ChangedRect(before.data(), after.data());
    ExpectCoversTheChange(before, after, ChangedTiles(before.data(), after.data(), edges), edges);
}

}  // namespace
