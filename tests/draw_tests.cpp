// SPDX-License-Identifier: GPL-2.0-or-later
// Lines, boxes, circles, the flood fill and the current graphics point.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "headless/headless_host.h"
#include "services/machine.h"
#include "services/machine_probe.h"
#include "services/run_time_error.h"
#include "test_support.h"

namespace {

using Pixel = std::pair<int, int>;

class Draw : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        SetGraphicsMode();
    }
};

std::set<Pixel> PixelsOf(uint8_t attribute) {
    std::set<Pixel> found;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (PixelAt(x, y) == attribute) found.insert({x, y});
        }
    }
    return found;
}

bool SamePoint(PixelPoint a, PixelPoint b) { return a.x == b.x && a.y == b.y; }

double Distance(Pixel p, PixelPoint centre) { return std::hypot(p.first - centre.x, p.second - centre.y); }

// The pixels of an outline touch each other at sides or corners, without a
// break: all reachable from one of them through 8-neighbours.
bool EightConnected(const std::set<Pixel>& pixels) {
    if (pixels.empty()) return false;
    std::set<Pixel> reached{*pixels.begin()};
    std::vector<Pixel> todo{*pixels.begin()};
    while (!todo.empty()) {
        const Pixel p = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const Pixel q{p.first + dx, p.second + dy};
                if (pixels.count(q) && reached.insert(q).second) todo.push_back(q);
            }
        }
    }
    return reached.size() == pixels.size();
}

TEST_F(Draw, LineIsStraightWithBothEndPointsDrawn) {
    // Lines in every direction: one pixel per step along the longer axis, so
    // max(|dx|, |dy|) + 1 pixels, each within half a pixel of the true line
    struct Case {
        Point from;
        Point to;
    };
    for (const Case& c : {Case{{10, 10}, {20, 15}}, Case{{20, 15}, {10, 10}}, Case{{300, 100}, {305, 160}},
                          Case{{305, 160}, {300, 100}}, Case{{50, 50}, {50, 60}}, Case{{60, 70}, {40, 70}},
                          Case{{100, 100}, {140, 60}}, Case{{7, 7}, {7, 7}}}) {
        SetGraphicsMode();
        DrawLine(c.from, c.to, 5);
        const std::set<Pixel> line = PixelsOf(5);
        const int dx = int(c.to.x - c.from.x);
        const int dy = int(c.to.y - c.from.y);
        EXPECT_EQ(line.size(), size_t(std::max(std::abs(dx), std::abs(dy)) + 1));
        EXPECT_TRUE(line.count({int(c.from.x), int(c.from.y)}));
        EXPECT_TRUE(line.count({int(c.to.x), int(c.to.y)}));
        const double length = std::hypot(dx, dy);
        for (const Pixel& p : line) {
            if (length == 0) continue;
            // distance of the pixel from the ideal line, measured across the
            // longer axis
            const double across =
                std::abs((p.first - double(c.from.x)) * dy - (p.second - double(c.from.y)) * dx) /
                std::max(std::abs(dx), std::abs(dy));
            EXPECT_LE(across, 0.5) << p.first << "," << p.second;
        }
    }
}

TEST_F(Draw, FractionalEndPointGoesToTheNearestPixelAHalfToTheEven) {
    // The maze walls give fractional starts: 168 - 52.5 = 115.5 -> 116,
    // 378 - 52.5 = 325.5 -> 326, 191 - 85.714287 = 105.285713 -> 105; and
    // 105.5 -> 106, 104.5 -> 104, 106.5 -> 106, 0.4 -> 0
    struct Case {
        float start;
        int expected;
    };
    for (const Case& c : {Case{115.5f, 116}, Case{325.5f, 326}, Case{191.0f - 85.714287f, 105},
                          Case{105.5f, 106}, Case{104.5f, 104}, Case{106.5f, 106}, Case{0.4f, 0}}) {
        SetGraphicsMode();
        // a vertical line from the fractional y down to 400
        DrawLine({50.0f, c.start}, {50, 400}, 9);
        EXPECT_EQ(PixelAt(50, c.expected), 9) << c.start;
        if (c.expected > 0) {
            EXPECT_EQ(PixelAt(50, c.expected - 1), 0) << c.start;
        }
        EXPECT_EQ(PixelsOf(9).size(), size_t(400 - c.expected + 1)) << c.start;
    }
}

TEST_F(Draw, NothingIsDrawnOutsideTheScreen) {
    // Given lines running off every edge
    DrawLine({-10, 5}, {10, 5}, 3);       // x -10..10 on row 5: 0..10 show
    DrawLine({635, 200}, {650, 200}, 3);  // 635..639 show
    DrawLine({-50, -50}, {-10, -10}, 3);  // wholly outside
    FillBox({-5, 470}, {3, 490}, 3);      // x 0..3, y 470..479
    // Then only their parts on the screen were drawn, nothing wrapped over
    EXPECT_EQ(PixelsOf(3).size(), size_t(11 + 5 + 4 * 10));
    EXPECT_EQ(PixelAt(0, 5), 3);
    EXPECT_EQ(PixelAt(639, 200), 3);
    EXPECT_EQ(PixelAt(639, 4), 0);
    EXPECT_EQ(PixelAt(0, 201), 0);
}

TEST_F(Draw, BoxOutlineAndFilledBoxIncludeTheirCornersAndEdges) {
    // Given a box from (110, 105) to (100, 100), corners given in reverse
    DrawBox({110, 105}, {100, 100}, 6);
    // Then its outline is 2 * 11 + 2 * 6 - 4 = 30 pixels with all corners,
    // and the inside is empty
    const std::set<Pixel> outline = PixelsOf(6);
    EXPECT_EQ(outline.size(), 30u);
    for (const Pixel& corner : {Pixel{100, 100}, Pixel{110, 100}, Pixel{100, 105}, Pixel{110, 105}}) {
        EXPECT_TRUE(outline.count(corner));
    }
    EXPECT_EQ(PixelAt(105, 102), 0);
    // Given a filled box over the same corners: all 11 * 6 pixels
    FillBox({100, 105}, {110, 100}, 7);
    EXPECT_EQ(PixelsOf(7).size(), 66u);
    EXPECT_EQ(PixelAt(99, 100), 0);
    EXPECT_EQ(PixelAt(111, 105), 0);
    EXPECT_EQ(PixelAt(100, 106), 0);
}

TEST_F(Draw, CircleRadiusIsRoundedAHalfToTheEvenThenMeasuredInPixels) {
    // 25.2 -> 25, 34.9999 -> 35, 16.5 -> 16, 15.5 -> 16, 0.5 -> 0, 36 -> 36
    struct Case {
        float radius;
        int expected;
    };
    const PixelPoint centre{320, 240};
    for (const Case& c : {Case{25.2f, 25}, Case{34.9999f, 35}, Case{16.5f, 16}, Case{15.5f, 16},
                          Case{0.5f, 0}, Case{36.0f, 36}}) {
        SetGraphicsMode();
        DrawCircle(Point{320, 240}, c.radius, 12);
        const std::set<Pixel> circle = PixelsOf(12);
        int left = centre.x, right = centre.x, top = centre.y, bottom = centre.y;
        for (const Pixel& p : circle) {
            left = std::min(left, p.first);
            right = std::max(right, p.first);
            top = std::min(top, p.second);
            bottom = std::max(bottom, p.second);
        }
        // the same number of pixels in all four directions: round on screen
        EXPECT_EQ(right - centre.x, c.expected) << c.radius;
        EXPECT_EQ(centre.x - left, c.expected) << c.radius;
        EXPECT_EQ(bottom - centre.y, c.expected) << c.radius;
        EXPECT_EQ(centre.y - top, c.expected) << c.radius;
        if (c.expected == 0) {
            EXPECT_EQ(circle.size(), 1u);
        }
    }
}

TEST_F(Draw, CircleIsARoundClosedChain) {
    const PixelPoint centre{300, 200};
    for (const int radius : {1, 2, 3, 9, 16, 25, 36, 150}) {
        SetGraphicsMode();
        DrawCircle(Point{300, 200}, float(radius), 13);
        const std::set<Pixel> circle = PixelsOf(13);
        // every pixel within about half a pixel of the true circle
        for (const Pixel& p : circle) {
            EXPECT_NEAR(Distance(p, centre), radius, 0.6) << "radius " << radius;
        }
        // and the pixels form one unbroken chain
        EXPECT_TRUE(EightConnected(circle)) << "radius " << radius;
    }
}

TEST_F(Draw, ClosedCircleHoldsTheFloodFill) {
    // Given a background of attribute 2 and the marker of level 1: a circle
    // of radius 36 around (80, 220) in attribute 13
    FillBox({0, 0}, {639, 479}, 2);
    const PixelPoint centre{80, 220};
    DrawCircle(Point{80, 220}, 36.0f, 13);
    // When it is filled from its centre, fill and border the same attribute
    FloodFill(Offset{0, 0}, 13, 13);
    // Then the whole disc is solid and nothing outside the circle changed
    for (int y = 220 - 40; y <= 220 + 40; ++y) {
        for (int x = 80 - 40; x <= 80 + 40; ++x) {
            const double d = Distance({x, y}, centre);
            if (d <= 35.4) {
                EXPECT_EQ(PixelAt(x, y), 13) << x << "," << y;
            }
            if (d >= 36.6) {
                EXPECT_EQ(PixelAt(x, y), 2) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(PixelsOf(2).size() + PixelsOf(13).size(), size_t(kScreenWidth * kScreenHeight));
}

TEST_F(Draw, ErasingCircleOnePixelSmallerLeavesTheOuterRing) {
    // Given the drawn marker of level 1 (radius 36, filled)
    DrawCircle(Point{80, 220}, 36.0f, 13);
    FloodFill(Offset{0, 0}, 13, 13);
    // When it is erased as the player run does: radius 36 - 1.0001 =
    // 34.9999 -> 35, attribute 0, filled from the same point
    DrawCircle(Offset{0, 0}, 36.0f - 1.0001f, 0);
    FloodFill(Offset{0, 0}, 0, 0);
    // Then the inside is background and a thin ring of attribute 13 stays
    const PixelPoint centre{80, 220};
    const std::set<Pixel> ring = PixelsOf(13);
    ASSERT_FALSE(ring.empty());
    for (const Pixel& p : ring) {
        EXPECT_GT(Distance(p, centre), 34.4) << p.first << "," << p.second;
        EXPECT_LT(Distance(p, centre), 36.6) << p.first << "," << p.second;
    }
    EXPECT_EQ(PixelAt(80, 220), 0);
    EXPECT_EQ(PixelAt(80 + 36, 220), 13);
    EXPECT_TRUE(EightConnected(ring));
}

TEST_F(Draw, FloodFillNeverCrossesACorner) {
    // Given a diamond of four diagonal lines, |dx| + |dy| = 50 around
    // (300, 250): its pixels touch only at corners
    DrawLine({300, 200}, {350, 250}, 4);
    DrawLine({350, 250}, {300, 300}, 4);
    DrawLine({300, 300}, {250, 250}, 4);
    DrawLine({250, 250}, {300, 200}, 4);
    // When it is filled from inside
    FloodFill(Point{300, 250}, 4, 4);
    // Then exactly the points with |dx| + |dy| <= 50 hold attribute 4:
    // 2 * 50^2 + 2 * 50 + 1 = 5101
    const std::set<Pixel> filled = PixelsOf(4);
    EXPECT_EQ(filled.size(), 5101u);
    for (const Pixel& p : filled) {
        EXPECT_LE(std::abs(p.first - 300) + std::abs(p.second - 250), 50);
    }
}

TEST_F(Draw, FloodFillStartingOnTheBorderChangesNothing) {
    DrawBox({10, 10}, {20, 20}, 5);
    FloodFill(Point{10, 15}, 5, 5);
    EXPECT_EQ(PixelsOf(5).size(), 40u);  // the outline alone: 4 * 11 - 4
    EXPECT_TRUE(SamePoint(CurrentGraphicsPoint(), {10, 15}));
}

TEST_F(Draw, FloodFillWithoutABorderFillsTheScreenUpToItsEdges) {
    // No pixel of the border colour anywhere: the region is the whole screen,
    // and the fill must manage it without running out of stack
    FloodFill(Point{639, 479}, 7, 7);
    EXPECT_EQ(PixelsOf(7).size(), size_t(kScreenWidth * kScreenHeight));
}

TEST_F(Draw, FloodFillInAnotherColourPaintsOverWhatIsInside) {
    // Given a box outline in 4 with a few pixels of 7 inside it
    DrawBox({10, 10}, {30, 30}, 4);
    DrawLine({12, 12}, {28, 28}, 7);
    // When it is filled in 2 bounded by 4
    FloodFill(Point{20, 15}, 2, 4);
    // Then all 19 * 19 inner pixels are 2 and the outline is untouched
    EXPECT_EQ(PixelsOf(2).size(), 361u);
    EXPECT_EQ(PixelsOf(4).size(), 80u);
    EXPECT_TRUE(PixelsOf(7).empty());
}

TEST_F(Draw, CurrentGraphicsPointFollowsEachOperation) {
    // At program start: the middle of the screen
    EXPECT_TRUE(SamePoint(CurrentGraphicsPoint(), {320, 240}));
    DrawLine({1, 2}, {30.5f, 40.5f}, 1);  // the second point, rounded: 30, 40
    EXPECT_TRUE(SamePoint(CurrentGraphicsPoint(), {30, 40}));
    DrawBox({50, 60}, {70, 80}, 1);
    EXPECT_TRUE(SamePoint(CurrentGraphicsPoint(), {70, 80}));
    FillBox({90, 95}, {85, 88}, 1);
    EXPECT_TRUE(SamePoint(CurrentGraphicsPoint(), {85, 88}));
    DrawCircle(Point{200, 150}, 10.0f, 1);  // the centre
    EXPECT_TRUE(SamePoint(CurrentGraphicsPoint(), {200, 150}));
    FloodFill(Point{300, 300}, 1, 1);  // the start
    EXPECT_TRUE(SamePoint(CurrentGraphicsPoint(), {300, 300}));
    // A relative point is the current point plus the offset, then rounded:
    // 300 + 0.5 -> 300, 300 + 1.5 -> 302
    DrawCircle(Offset{0.5f, 1.5f}, 3.0f, 1);
    EXPECT_TRUE(SamePoint(CurrentGraphicsPoint(), {300, 302}));
    EXPECT_EQ(PixelAt(303, 302), 1);
    // Clearing the screen leaves it
    ClearScreen();
    EXPECT_TRUE(SamePoint(CurrentGraphicsPoint(), {300, 302}));
}

TEST_F(Draw, BadArgumentsRaiseErrorFiveAndDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DrawLine({5, 5}, {6, 6}, 1);  // the current point is now (6, 6)
    const std::vector<std::function<void()>> calls = {
        [] {
            DrawLine({0, 0}, {10, 10}, 16);
        },
        [] {
            DrawLine({0, 0}, {10, 10}, -1);
        },
        [] {
            DrawBox({0, 0}, {10, 10}, 16);
        },
        [] {
            FillBox({0, 0}, {10, 10}, -1);
        },
        [] {
            DrawCircle(Point{100, 100}, 10.0f, 16);
        },
        [] {
            DrawCircle(Point{100, 100}, -0.1f, 3);
        },
        [=] {
            DrawCircle(Offset{0, 0}, nan, 3);
        },
        [] {
            FloodFill(Point{100, 100}, 16, 3);
        },
        [] {
            FloodFill(Point{100, 100}, 3, -2);
        },
        // a coordinate beyond the 16-bit pixel range
        [] {
            DrawLine({0, 0}, {40000, 10}, 3);
        },
        [] {
            DrawCircle(Offset{0, 40000}, 2.0f, 3);
        },
        [=] {
            FillBox({nan, 0}, {10, 10}, 3);
        },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(ErrorOf(calls[i]), kErrorIllegalFunctionCall) << "call " << i;
    }
    EXPECT_EQ(PixelsOf(0).size(), size_t(kScreenWidth * kScreenHeight - 2));
    EXPECT_TRUE(SamePoint(CurrentGraphicsPoint(), {6, 6}));
}

}  // namespace
