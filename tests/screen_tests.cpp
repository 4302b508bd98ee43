// SPDX-License-Identifier: GPL-2.0-or-later
// The picture of colour attributes and its palette.
#include <gtest/gtest.h>

#include "headless/headless_host.h"
#include "services/machine_host.h"
#include "services/machine_probe.h"
#include "services/run_time_error.h"
#include "test_support.h"

namespace {

class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        SetGraphicsMode();
    }
};

void ExpectEntry(int attribute, int red, int green, int blue) {
    const PaletteEntry& entry = ScreenPalette()[attribute];
    EXPECT_EQ(entry.red, red) << "attribute " << attribute;
    EXPECT_EQ(entry.green, green) << "attribute " << attribute;
    EXPECT_EQ(entry.blue, blue) << "attribute " << attribute;
}

int CountNonZeroPixels() {
    int count = 0;
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) count += ScreenPixels()[i] != 0;
    return count;
}

TEST_F(Screen, GraphicsModeGivesTheStandardPaletteABlankScreenAndTheCursorHome) {
    // Given a screen drawn on, recoloured and a cursor moved away
    SetPixel(10, 10, 7);
    SetPaletteColour(0, 4144959);
    MoveCursor(12, 40);
    // When the mode is set again
    SetGraphicsMode();
    // Then
    EXPECT_TRUE(HeadlessDisplayOpen());
    const int standard[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    for (int a = 0; a < 16; ++a) ExpectEntry(a, standard[a][0], standard[a][1], standard[a][2]);
    EXPECT_EQ(CountNonZeroPixels(), 0);
    EXPECT_EQ(CursorPosition().row, 1);
    EXPECT_EQ(CursorPosition().column, 1);
}

TEST_F(Screen, PaletteValuePacksRedGreenBlueFromTheLowByteUp) {
    SetPaletteColour(15, 20);       // red 20: dark red
    SetPaletteColour(0, 4144959);   // 3F3F3F: white
    SetPaletteColour(3, 0x010203);  // red 3, green 2, blue 1
    ExpectEntry(15, 20, 0, 0);
    ExpectEntry(0, 63, 63, 63);
    ExpectEntry(3, 3, 2, 1);
    // -1 leaves the entry as it is
    SetPaletteColour(3, -1);
    ExpectEntry(3, 3, 2, 1);
}

TEST_F(Screen, PaletteChangeRecoloursWhatIsAlreadyDrawn) {
    // Given a pixel in attribute 4 (red 42: 42 of 63 is 170 of 255)
    SetPixel(100, 200, 4);
    EXPECT_EQ(HeadlessShownColour(100, 200), 0xAA0000u);
    EXPECT_EQ(HeadlessShownColour(0, 0), 0x000000u);
    // When attribute 4 becomes green 63 and attribute 0 white
    SetPaletteColour(4, 63 * 256);
    SetPaletteColour(0, 4144959);
    // Then both show their new colours, the pixel keeps its attribute
    EXPECT_EQ(PixelAt(100, 200), 4);
    EXPECT_EQ(HeadlessShownColour(100, 200), 0x00FF00u);
    EXPECT_EQ(HeadlessShownColour(0, 0), 0xFFFFFFu);
}

TEST_F(Screen, PaletteOutOfRangeIsError5AndChangesNothing) {
    const struct {
        int16_t attribute;
        int32_t value;
    } cases[] = {
        {16, 0},        {-1, 0}, {0, 64},       {0, 64 * 256}, {0, 64 * 65536},
        {0, 0x1000000}, {0, -2}, {0, 0x3F3F40}, {0, 0x7F3F3F},
    };
    for (const auto& bad : cases) {
        EXPECT_EQ(ErrorOf([&] { SetPaletteColour(bad.attribute, bad.value); }), 5)
            << bad.attribute << " " << bad.value;
    }
    ExpectEntry(0, 0, 0, 0);
    // The highest levels are allowed
    SetPaletteColour(15, 0x3F3F3F);
    ExpectEntry(15, 63, 63, 63);
}

TEST_F(Screen, ClearScreenBlanksEveryPixelKeepsThePaletteAndHomesTheCursor) {
    SetPixel(0, 0, 3);
    SetPixel(639, 479, 15);
    SetPaletteColour(0, 4144959);
    MoveCursor(30, 80);
    ClearScreen();
    EXPECT_EQ(CountNonZeroPixels(), 0);
    ExpectEntry(0, 63, 63, 63);
    EXPECT_EQ(CursorPosition().row, 1);
    EXPECT_EQ(CursorPosition().column, 1);
}

TEST_F(Screen, PixelsAreRowsOf640AndNothingOutsideTheScreen) {
    SetPixel(3, 2, 7);
    EXPECT_EQ(ScreenPixels()[2 * 640 + 3], 7);
    EXPECT_EQ(PixelAt(3, 2), 7);
    // Off the screen nothing is drawn and the background is read
    SetPixel(-1, 0, 5);
    SetPixel(640, 0, 5);
    SetPixel(0, 480, 5);
    SetPixel(0, -1, 5);
    EXPECT_EQ(CountNonZeroPixels(), 1);
    EXPECT_EQ(PixelAt(640, 0), 0);
    EXPECT_EQ(PixelAt(-1, -1), 0);
    // A pixel has four bit planes: attribute 0x1C keeps 0xC
    SetPixel(4, 2, 0x1C);
    EXPECT_EQ(PixelAt(4, 2), 12);
}

TEST_F(Screen, PictureChangedOnlyWhenAPixelOrEntryReallyChanges) {
    EXPECT_TRUE(TakePictureChanged());  // the fresh screen has not been shown
    EXPECT_FALSE(TakePictureChanged());

    SetPixel(5, 5, 0);  // already 0
    EXPECT_FALSE(TakePictureChanged());
    SetPixel(5, 5, 9);
    EXPECT_TRUE(TakePictureChanged());
    EXPECT_FALSE(TakePictureChanged());

    SetPaletteColour(1, 42 * 65536);  // attribute 1 is already blue 42
    SetPaletteColour(1, -1);
    EXPECT_FALSE(TakePictureChanged());
    SetPaletteColour(1, 63 * 65536);
    EXPECT_TRUE(TakePictureChanged());

    ClearScreen();  // (5, 5) was 9
    EXPECT_TRUE(TakePictureChanged());
    ClearScreen();
    EXPECT_FALSE(TakePictureChanged());
}

}  // namespace
