// SPDX-License-Identifier: GPL-2.0-or-later
// The 640 x 480 picture of colour attributes and its 16-entry palette. The
// picture holds attributes only; the host turns them into colours through
// the palette when it shows the picture, so a palette change recolours
// everything already drawn.
#include <algorithm>
#include <array>
#include <cstring>

#include "services/host.h"
#include "services/machine_host.h"
#include "services/pixel_rows.h"
#include "services/run_time_error.h"
#include "services/text_cursor.h"
#include "services/unit_reset.h"

namespace {

constexpr int kMaxLevel = 63;

// The VGA's standard 16-colour table.
constexpr std::array<PaletteEntry, kAttributeCount> kStandardPalette = {{
    {0, 0, 0},     // 0 black
    {0, 0, 42},    // 1 blue
    {0, 42, 0},    // 2 green
    {0, 42, 42},   // 3 cyan
    {42, 0, 0},    // 4 red
    {42, 0, 42},   // 5 magenta
    {42, 21, 0},   // 6 brown
    {42, 42, 42},  // 7 light grey
    {21, 21, 21},  // 8 dark grey
    {21, 21, 63},  // 9 light blue
    {21, 63, 21},  // 10 light green
    {21, 63, 63},  // 11 light cyan
    {63, 21, 21},  // 12 light red
    {63, 21, 63},  // 13 light magenta
    {63, 63, 21},  // 14 yellow
    {63, 63, 63},  // 15 white
}};

std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
std::array<PaletteEntry, kAttributeCount> palette = kStandardPalette;
bool pictureChanged = false;

bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

bool SamePaletteEntry(const PaletteEntry& a, const PaletteEntry& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

void SetGraphicsMode() {
    // Without a display the host has already told the user why.
    if (!HostOpenDisplay()) EndProgram(1);
    palette = kStandardPalette;
    pixels.fill(0);
    pictureChanged = true;  // a fresh display has not been shown yet
    HomeTextCursor();
}

void SetPaletteColour(int16_t attribute, int32_t value) {
    if (attribute < 0 || attribute >= kAttributeCount) RaiseRunTimeError(kErrorIllegalFunctionCall);
    if (value == -1) return;
    // The value packs one level per byte: red, green, blue, and a zero top byte.
    if (value < 0 || (value >> 24) != 0) RaiseRunTimeError(kErrorIllegalFunctionCall);
    const int red = value & 0xFF;
    const int green = (value >> 8) & 0xFF;
    const int blue = (value >> 16) & 0xFF;
    if (red > kMaxLevel || green > kMaxLevel || blue > kMaxLevel)
        RaiseRunTimeError(kErrorIllegalFunctionCall);
    const PaletteEntry entry{static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                             static_cast<uint8_t>(blue)};
    if (!SamePaletteEntry(palette[attribute], entry)) {
        palette[attribute] = entry;
        pictureChanged = true;
    }
}

void ClearScreen() {
    if (std::any_of(pixels.begin(), pixels.end(), [](uint8_t pixel) { return pixel != 0; })) {
        pixels.fill(0);
        pictureChanged = true;
    }
    HomeTextCursor();
}

// Outside the screen nothing is drawn and nothing is read but the background.
uint8_t PixelAt(int x, int y) { return OnScreen(x, y) ? pixels[y * kScreenWidth + x] : 0; }

// A pixel holds four bit planes: higher bits of an attribute are lost.
void SetPixel(int x, int y, uint8_t attribute) {
    if (!OnScreen(x, y)) return;
    const uint8_t value = attribute & (kAttributeCount - 1);
    uint8_t& pixel = pixels[y * kScreenWidth + x];
    if (pixel != value) {
        pixel = value;
        pictureChanged = true;
    }
}

void MovePixelRows(int toRow, int fromRow, int rowCount) {
    if (rowCount <= 0 || toRow == fromRow) return;
    uint8_t* to = &pixels[size_t(toRow) * kScreenWidth];
    const uint8_t* from = &pixels[size_t(fromRow) * kScreenWidth];
    const size_t bytes = size_t(rowCount) * kScreenWidth;
    if (std::memcmp(to, from, bytes) == 0) return;
    std::memmove(to, from, bytes);
    pictureChanged = true;
}

void FillPixelRows(int firstRow, int endRow, uint8_t attribute) {
    if (endRow <= firstRow) return;
    const uint8_t value = attribute & (kAttributeCount - 1);
    uint8_t* first = &pixels[size_t(firstRow) * kScreenWidth];
    uint8_t* end = &pixels[size_t(endRow) * kScreenWidth];
    if (std::all_of(first, end, [value](uint8_t pixel) { return pixel == value; })) return;
    std::fill(first, end, value);
    pictureChanged = true;
}

void SetPixelRun(int x, int y, const uint8_t* attributes, int count) {
    if (y < 0 || y >= kScreenHeight) return;
    const int first = std::max(x, 0);
    const int end = std::min(x + count, kScreenWidth);
    uint8_t* row = &pixels[size_t(y) * kScreenWidth];
    for (int column = first; column < end; ++column) {
        const uint8_t value = attributes[column - x] & (kAttributeCount - 1);
        if (row[column] != value) {
            row[column] = value;
            pictureChanged = true;
        }
    }
}

void FillPixelRun(int y, int left, int right, uint8_t attribute) {
    if (y < 0 || y >= kScreenHeight) return;
    const int first = std::max(left, 0);
    const int end = std::min(right + 1, kScreenWidth);
    if (end <= first) return;
    const uint8_t value = attribute & (kAttributeCount - 1);
    uint8_t* row = &pixels[size_t(y) * kScreenWidth];
    if (std::all_of(row + first, row + end, [value](uint8_t pixel) { return pixel == value; })) return;
    std::fill(row + first, row + end, value);
    pictureChanged = true;
}

const uint8_t* ScreenPixels() { return pixels.data(); }

const PaletteEntry* ScreenPalette() { return palette.data(); }

bool TakePictureChanged() {
    const bool changed = pictureChanged;
    pictureChanged = false;
    return changed;
}

void ResetScreenUnit() {
    pixels.fill(0);
    palette = kStandardPalette;
    pictureChanged = false;
}
