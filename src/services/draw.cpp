// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing on the screen: lines, boxes, circles and the flood fill, with the
// current graphics point they share.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "services/machine.h"
#include "services/machine_probe.h"
#include "services/pixel_rows.h"
#include "services/rounding.h"
#include "services/run_time_error.h"
#include "services/unit_reset.h"

namespace {

// A graphics mode starts with its graphics point in the middle of the screen.
constexpr PixelPoint kPointAtStart{kScreenWidth / 2, kScreenHeight / 2};

PixelPoint currentPoint = kPointAtStart;

bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

void Plot(int x, int y, uint8_t colour) {
    if (OnScreen(x, y)) SetPixel(x, y, colour);
}

uint8_t CheckedColour(int16_t colour) {
    if (colour < 0 || colour >= kAttributeCount) RaiseRunTimeError(kErrorIllegalFunctionCall);
    return static_cast<uint8_t>(colour);
}

// Coordinates are 16-bit pixel positions; a fractional one goes to the
// nearest pixel, an exact half to the even neighbour.
int CheckedCoordinate(double value) {
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= INT16_MIN && rounded <= INT16_MAX)) RaiseRunTimeError(kErrorIllegalFunctionCall);
    return static_cast<int>(rounded);
}

PixelPoint ToPixel(Point point) { return {CheckedCoordinate(point.x), CheckedCoordinate(point.y)}; }

// The offset is added to the current point first; the sum is rounded like
// any other point.
PixelPoint ToPixel(Offset offset) {
    return {CheckedCoordinate(currentPoint.x + double(offset.dx)),
            CheckedCoordinate(currentPoint.y + double(offset.dy))};
}

void PlotLine(PixelPoint from, PixelPoint to, uint8_t colour) {
    // Bresenham in all octants: the error term tracks both axes at once.
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int stepX = from.x < to.x ? 1 : -1;
    const int stepY = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    int x = from.x;
    int y = from.y;
    for (;;) {
        Plot(x, y, colour);
        if (x == to.x && y == to.y) break;
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

void PlotCircle(PixelPoint centre, int radius, uint8_t colour) {
    // Midpoint circle: one octant is walked, the other seven are mirrored.
    // Each step moves one pixel up and at most one pixel in, so the outline
    // is a chain of pixels touching at a side or a corner.
    int x = radius;
    int y = 0;
    int decision = 1 - radius;
    while (x >= y) {
        const int px[8] = {x, y, -y, -x, -x, -y, y, x};
        const int py[8] = {y, x, x, y, -y, -x, -x, -y};
        for (int i = 0; i < 8; ++i) Plot(centre.x + px[i], centre.y + py[i], colour);
        ++y;
        if (decision < 0) {
            decision += 2 * y + 1;
        } else {
            --x;
            decision += 2 * (y - x) + 1;
        }
    }
}

void CircleAt(PixelPoint centre, float radius, int16_t colour) {
    const uint8_t attribute = CheckedColour(colour);
    if (!(radius >= 0.0f)) RaiseRunTimeError(kErrorIllegalFunctionCall);
    const int pixels = CheckedCoordinate(radius);
    PlotCircle(centre, pixels, attribute);
    currentPoint = centre;
}

void FillAt(PixelPoint start, int16_t fillColour, int16_t borderColour) {
    const uint8_t fill = CheckedColour(fillColour);
    const uint8_t border = CheckedColour(borderColour);
    currentPoint = start;
    if (!OnScreen(start.x, start.y) || PixelAt(start.x, start.y) == border) return;

    // Span fill with an explicit stack: each popped seed is widened to the
    // longest run of reachable pixels in its row, and the rows above and
    // below are seeded from that run. Only side neighbours are followed.
    // The visited marks keep a fill colour unlike the border from looping.
    // One buffer for every fill, cleared each time: a screen-sized block
    // taken anew for each fill costs a fault on every page where the heap
    // gives large blocks back to the system (Windows' heap under wine).
    static std::vector<uint8_t> visited(size_t(kScreenWidth) * kScreenHeight);
    std::fill(visited.begin(), visited.end(), uint8_t{0});
    auto passable = [&](int x, int y) {
        return OnScreen(x, y) && !visited[size_t(y) * kScreenWidth + x] && PixelAt(x, y) != border;
    };
    std::vector<PixelPoint> seeds{start};
    while (!seeds.empty()) {
        const PixelPoint seed = seeds.back();
        seeds.pop_back();
        if (!passable(seed.x, seed.y)) continue;
        int left = seed.x;
        while (passable(left - 1, seed.y)) --left;
        int right = seed.x;
        while (passable(right + 1, seed.y)) ++right;
        std::fill_n(&visited[size_t(seed.y) * kScreenWidth + left], right - left + 1, uint8_t{1});
        FillPixelRun(seed.y, left, right, fill);
        for (const int row : {seed.y - 1, seed.y + 1}) {
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool reachable = passable(x, row);
                if (reachable && !inRun) seeds.push_back({x, row});
                inRun = reachable;
            }
        }
    }
}

}  // namespace

void DrawLine(Point from, Point to, int16_t colour) {
    const uint8_t attribute = CheckedColour(colour);
    const PixelPoint a = ToPixel(from);
    const PixelPoint b = ToPixel(to);
    PlotLine(a, b, attribute);
    currentPoint = b;
}

void DrawBox(Point corner1, Point corner2, int16_t colour) {
    const uint8_t attribute = CheckedColour(colour);
    const PixelPoint a = ToPixel(corner1);
    const PixelPoint b = ToPixel(corner2);
    PlotLine({a.x, a.y}, {b.x, a.y}, attribute);
    PlotLine({b.x, a.y}, {b.x, b.y}, attribute);
    PlotLine({b.x, b.y}, {a.x, b.y}, attribute);
    PlotLine({a.x, b.y}, {a.x, a.y}, attribute);
    currentPoint = b;
}

void FillBox(Point corner1, Point corner2, int16_t colour) {
    const uint8_t attribute = CheckedColour(colour);
    const PixelPoint a = ToPixel(corner1);
    const PixelPoint b = ToPixel(corner2);
    // Only the part on the screen is visited.
    const int left = std::max(std::min(a.x, b.x), 0);
    const int right = std::min(std::max(a.x, b.x), kScreenWidth - 1);
    const int top = std::max(std::min(a.y, b.y), 0);
    const int bottom = std::min(std::max(a.y, b.y), kScreenHeight - 1);
    for (int y = top; y <= bottom; ++y) FillPixelRun(y, left, right, attribute);
    currentPoint = b;
}

void DrawCircle(Point centre, float radius, int16_t colour) { CircleAt(ToPixel(centre), radius, colour); }
void DrawCircle(Offset centre, float radius, int16_t colour) { CircleAt(ToPixel(centre), radius, colour); }

void FloodFill(Point start, int16_t fillColour, int16_t borderColour) {
    FillAt(ToPixel(start), fillColour, borderColour);
}
void FloodFill(Offset start, int16_t fillColour, int16_t borderColour) {
    FillAt(ToPixel(start), fillColour, borderColour);
}

PixelPoint CurrentGraphicsPoint() { return currentPoint; }

void ResetDrawUnit() { currentPoint = kPointAtStart; }
