// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's block operations behind the scroll, the glyphs and the
// fills: they mark the picture changed only when a pixel really changed (the
// host shows nothing otherwise), and a fill or run cut by the screen's edge
// writes only what lies on it.
#include <gtest/gtest.h>

#include <string>

#include "headless/headless_host.h"
#include "headless/screen_text.h"
#include "services/machine.h"

namespace {

class PixelRows : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        SetGraphicsMode();
        TakePictureChanged();
    }
};

TEST_F(PixelRows, TextAndFillsMarkAChangeOnlyWhenAPixelChanged) {
    // A scroll of a blank window changes nothing.
    MoveCursor(29, 1);
    PrintText("", true);
    EXPECT_FALSE(TakePictureChanged());

    MoveCursor(1, 1);
    PrintText("Zeile", false);
    EXPECT_TRUE(TakePictureChanged());
    MoveCursor(1, 1);
    PrintText("Zeile", false);  // the same glyphs again
    EXPECT_FALSE(TakePictureChanged());

    FillBox({10, 100}, {20, 110}, 0);  // already background
    EXPECT_FALSE(TakePictureChanged());
    FillBox({10, 100}, {20, 110}, 4);
    EXPECT_TRUE(TakePictureChanged());
    FillBox({10, 100}, {20, 110}, 4);
    EXPECT_FALSE(TakePictureChanged());

    // The text in row 1 scrolls off: a change.
    MoveCursor(29, 1);
    PrintText("", true);
    EXPECT_TRUE(TakePictureChanged());
    EXPECT_EQ(TextRow(1), std::string(80, ' '));
    EXPECT_EQ(PixelAt(15, 100 - 16), 4);  // the box moved up with the window
    EXPECT_EQ(PixelAt(15, 110), 0);
}

TEST_F(PixelRows, FillsCutByTheScreensEdgeStayOnIt) {
    FillBox({-5, 470}, {700, 600}, 3);
    for (const int x : {0, 320, 639}) {
        EXPECT_EQ(PixelAt(x, 469), 0);
        EXPECT_EQ(PixelAt(x, 470), 3);
        EXPECT_EQ(PixelAt(x, 479), 3);
    }
    // A box wholly off the screen draws nothing.
    FillBox({650, 10}, {700, 20}, 5);
    FillBox({10, -30}, {20, -1}, 5);
    EXPECT_EQ(PixelAt(639, 15), 0);
    EXPECT_EQ(PixelAt(15, 0), 0);
}

}  // namespace
