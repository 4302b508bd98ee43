// SPDX-License-Identifier: GPL-2.0-or-later
// The text grid: where characters land, line ends, the wait behind column 80,
// scrolling of rows 1..29, control bytes, the free and formatted number
// formats, and the font and code page the text is drawn in.
#include <gtest/gtest.h>

#include <string>

#include "headless/headless_host.h"
#include "headless/screen_text.h"
#include "services/cp437.h"
#include "services/font.h"
#include "services/machine.h"
#include "services/machine_probe.h"
#include "services/run_time_error.h"
#include "test_support.h"

namespace {

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        SetGraphicsMode();
    }
};

void ExpectCursor(int row, int column) {
    const TextCursor cursor = CursorPosition();
    EXPECT_EQ(cursor.row, row);
    EXPECT_EQ(cursor.column, column);
}

const std::string kBlankRow(80, ' ');

// Row r full of one letter: A..Z for rows 1..26, a..d for rows 27..30.
char RowLetter(int row) {
    return row <= 26 ? static_cast<char>('A' + row - 1) : static_cast<char>('a' + row - 27);
}

void FillAllRows() {
    for (int row = 1; row <= 30; ++row) {
        MoveCursor(static_cast<int16_t>(row), 1);
        PrintText(std::string(80, RowLetter(row)), false);
    }
}

// ---- drawing a character -------------------------------------------------

TEST_F(Text, GlyphFillsTheWholeCellOverAFilledBox) {
    // Given cell (3, 5), x 32..39 and y 32..47, filled with attribute 4
    for (int y = 30; y < 50; ++y)
        for (int x = 30; x < 42; ++x) SetPixel(x, y, 4);
    // When a digit is printed there
    MoveCursor(3, 5);
    PrintText("7", false);
    // Then every pixel of the cell is attribute 15 where the glyph is set and
    // 0 elsewhere; the box around the cell keeps its attribute
    const uint8_t* glyph = GlyphRows('7');
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(PixelAt(32 + c, 32 + r), (glyph[r] & (0x80 >> c)) ? 15 : 0) << r << "," << c;
    EXPECT_EQ(PixelAt(31, 40), 4);
    EXPECT_EQ(PixelAt(40, 40), 4);
    EXPECT_EQ(PixelAt(35, 31), 4);
    EXPECT_EQ(PixelAt(35, 48), 4);
    ExpectCursor(3, 6);
}

TEST_F(Text, EightyCharactersAndALineEndTakeOneRow) {
    PrintText(std::string(80, 'x'), true);
    PrintText("y", false);
    EXPECT_EQ(TextRow(1), std::string(80, 'x'));
    EXPECT_EQ(TextRow(2), "y" + std::string(79, ' '));
    ExpectCursor(2, 2);
}

TEST_F(Text, CursorWaitsBehindColumnEightyUntilTheNextCharacter) {
    // 80 characters leave the cursor behind the row; nothing is on row 2 yet
    PrintText(std::string(80, 'x'), false);
    ExpectCursor(1, 81);
    EXPECT_EQ(TextRow(2), kBlankRow);
    // A longer text from column 1 runs on into the next row: 85 = 80 + 5
    PrintText(std::string(85, 'z'), false);
    EXPECT_EQ(TextRow(2), std::string(80, 'z'));
    EXPECT_EQ(TextAt(3, 1, 6), "zzzzz ");
    ExpectCursor(3, 6);
}

TEST_F(Text, TextThatDoesNotFitTheRestOfTheRowStartsOnTheNext) {
    // Column 75 leaves 81 - 75 = 6 columns: six characters fit
    MoveCursor(1, 75);
    PrintText("abcdef", false);
    EXPECT_EQ(TextAt(1, 75, 80), "abcdef");
    ExpectCursor(1, 81);
    // seven do not: the text moves to row 3 whole
    MoveCursor(2, 75);
    PrintText("abcdefg", false);
    EXPECT_EQ(TextRow(2), kBlankRow);
    EXPECT_EQ(TextAt(3, 1, 8), "abcdefg ");
    ExpectCursor(3, 8);
    // behind a full row no text fits; an empty one leaves the cursor waiting
    MoveCursor(5, 80);
    PrintText("q", false);
    PrintText("", false);
    ExpectCursor(5, 81);
    PrintText("r", false);
    EXPECT_EQ(TextAt(6, 1, 1), "r");
}

// ---- line ends and scrolling ---------------------------------------------

TEST_F(Text, LineEndOnRow28MovesDownWithoutScrolling) {
    FillAllRows();
    MoveCursor(28, 40);
    PrintText("", true);
    ExpectCursor(29, 1);
    EXPECT_EQ(TextRow(1), std::string(80, 'A'));
    EXPECT_EQ(TextRow(29), std::string(80, 'c'));
}

class TextScroll : public Text, public ::testing::WithParamInterface<int> {};

TEST_P(TextScroll, LineEndScrollsRowsOneToTwentyNineAndKeepsRowThirty) {
    // Given every row full of its own letter, a drawn pixel at y 40 (row 3),
    // one at y 5 (row 1, scrolls off) and one at y 470 (row 30)
    FillAllRows();
    SetPixel(100, 40, 9);
    SetPixel(200, 5, 9);
    SetPixel(300, 470, 9);
    // When a line end comes on row 29 or 30
    MoveCursor(static_cast<int16_t>(GetParam()), 10);
    PrintText("", true);
    // Then rows 1..28 show what rows 2..29 showed, row 29 is blank, row 30 as it
    // was; the drawing moved up 16 pixel rows with the text
    // (x 100 and 300 lie in columns 13 and 38; a cell with a foreign pixel
    // reads back as '?')
    std::string row2 = std::string(80, 'C');
    row2[12] = '?';
    std::string row30 = std::string(80, 'd');
    row30[37] = '?';
    EXPECT_EQ(TextRow(1), std::string(80, 'B'));
    EXPECT_EQ(TextRow(2), row2);
    for (int row = 3; row <= 28; ++row) EXPECT_EQ(TextRow(row), std::string(80, RowLetter(row + 1))) << row;
    EXPECT_EQ(TextRow(29), kBlankRow);
    EXPECT_EQ(TextRow(30), row30);
    for (int x = 0; x < 640; ++x) EXPECT_EQ(PixelAt(x, 463), 0);
    EXPECT_EQ(PixelAt(300, 470), 9);
    EXPECT_EQ(PixelAt(100, 24), 9);  // 40 - 16
    EXPECT_NE(PixelAt(100, 40), 9);
    EXPECT_NE(PixelAt(200, 5), 9);
    ExpectCursor(29, 1);
}

INSTANTIATE_TEST_SUITE_P(OnRow, TextScroll, ::testing::Values(29, 30));

TEST_F(Text, FullRowTwentyNineAndALineEndScrollOnce) {
    MoveCursor(29, 1);
    PrintText(std::string(80, 'x'), true);
    EXPECT_EQ(TextRow(28), std::string(80, 'x'));
    EXPECT_EQ(TextRow(29), kBlankRow);
    ExpectCursor(29, 1);
}

TEST_F(Text, RunningOffRowThirtyScrollsTheWindowAndContinuesOnRowTwentyNine) {
    // 81 characters on row 30: the 81st first does a line end from row 30
    MoveCursor(28, 1);
    PrintText("m", false);
    MoveCursor(30, 1);
    PrintText(std::string(80, 'w') + "b", false);
    EXPECT_EQ(TextRow(30), std::string(80, 'w'));
    EXPECT_EQ(TextAt(27, 1, 1), "m");  // row 28 moved up one
    EXPECT_EQ(TextAt(29, 1, 2), "b ");
    ExpectCursor(29, 2);
}

// ---- control bytes -------------------------------------------------------

TEST_F(Text, TabWritesBlanksUpToTheNextColumnEightKPlusOne) {
    struct Case {
        int16_t from;
        int to;
    };
    for (const Case& tab : {Case{1, 9}, Case{8, 9}, Case{9, 17}, Case{50, 57}, Case{73, 81}}) {
        // Given a row of Q, a tab from the column blanks up to the tab column
        MoveCursor(1, 1);
        PrintText(std::string(80, 'Q'), false);
        MoveCursor(1, tab.from);
        PrintText("\t", false);
        ExpectCursor(1, tab.to);
        const std::string expected = std::string(tab.from - 1, 'Q') + std::string(tab.to - tab.from, ' ') +
                                     std::string(81 - tab.to, 'Q');
        EXPECT_EQ(TextRow(1), expected) << tab.from;
    }
    // Behind a full row the tab starts the next row and goes on to column 9
    MoveCursor(3, 1);
    PrintText(std::string(80, 'x') + "\ty", false);
    EXPECT_EQ(TextAt(4, 1, 10), "        y ");
}

TEST_F(Text, LineFeedAndCarriageReturnEachEndTheLine) {
    MoveCursor(1, 5);
    PrintText("ab\ncd\rEF\r\ngh", false);
    EXPECT_EQ(TextAt(1, 5, 7), "ab ");
    EXPECT_EQ(TextAt(2, 1, 3), "cd ");
    EXPECT_EQ(TextAt(3, 1, 3), "EF ");
    EXPECT_EQ(TextRow(4), kBlankRow);  // CR and LF are two line ends
    EXPECT_EQ(TextAt(5, 1, 3), "gh ");
    ExpectCursor(5, 3);
}

TEST_F(Text, BackspaceBlanksThePreviousCellAndStopsAtColumnOne) {
    PrintText("abc\b", false);
    EXPECT_EQ(TextAt(1, 1, 3), "ab ");
    ExpectCursor(1, 3);
    PrintText("\b\b\b", false);
    EXPECT_EQ(TextAt(1, 1, 3), "   ");
    ExpectCursor(1, 1);
    // Behind a full row it blanks column 80
    MoveCursor(2, 1);
    PrintText(std::string(80, 'x') + "\b", false);
    EXPECT_EQ(TextAt(2, 79, 80), "x ");
    ExpectCursor(2, 80);
}

TEST_F(Text, HomeAndClearTextWindowBytes) {
    FillAllRows();
    MoveCursor(5, 5);
    PrintText("\x0b", false);
    ExpectCursor(1, 1);
    EXPECT_EQ(TextRow(1), std::string(80, 'A'));  // home draws nothing
    // 12 clears rows 1..29 and homes; row 30 lies outside the window
    MoveCursor(10, 10);
    PrintText("\x0c", false);
    for (int row = 1; row <= 29; ++row) EXPECT_EQ(TextRow(row), kBlankRow) << row;
    EXPECT_EQ(TextRow(30), std::string(80, 'd'));
    ExpectCursor(1, 1);
}

TEST_F(Text, CursorMoveBytesDrawNothingAndStopAtTheEdges) {
    struct Case {
        int16_t row, column;
        char byte;
        int toRow, toColumn;
    };
    const Case cases[] = {
        {5, 5, '\x1c', 5, 6}, {5, 5, '\x1d', 5, 4},   {5, 5, '\x1e', 4, 5},
        {5, 5, '\x1f', 6, 5}, {1, 80, '\x1c', 1, 80}, {1, 1, '\x1d', 1, 1},
        {1, 1, '\x1e', 1, 1}, {29, 1, '\x1f', 29, 1}, {30, 7, '\x1e', 29, 7},
    };
    for (const Case& move : cases) {
        FillAllRows();
        MoveCursor(move.row, move.column);
        PrintText(std::string(1, move.byte), false);
        ExpectCursor(move.toRow, move.toColumn);
        EXPECT_EQ(TextRow(move.row), std::string(80, RowLetter(move.row))) << int(move.byte);
    }
}

TEST_F(Text, BellSoundsAFourTickToneAndDrawsNothing) {
    PrintText("a\x07", false);
    PollKey();  // lets the tone player start the queued tone
    // 800 Hz: divisor 1193180 / 800 = 1491; 4 ticks x 22 = 88 sound units
    ASSERT_EQ(HeadlessTones().size(), 1u);
    EXPECT_EQ(HeadlessTones()[0].divisor, 1491);
    EXPECT_EQ(HeadlessTones()[0].units, 88);
    EXPECT_EQ(TextAt(1, 1, 2), "a ");
    ExpectCursor(1, 2);
}

TEST_F(Text, OtherControlCodesShowTheirGraphicCharacters) {
    PrintText("\x01\x03\x1b\x7f", false);
    EXPECT_EQ(TextAt(1, 1, 4), "\x01\x03\x1b\x7f");
    ExpectCursor(1, 5);
}

TEST_F(Text, MoveCursorOutsideTheGridIsError5) {
    struct Case {
        int16_t row, column;
    };
    for (const Case& bad : {Case{0, 1}, Case{31, 1}, Case{1, 0}, Case{1, 81}, Case{-1, 5}}) {
        MoveCursor(2, 3);
        EXPECT_EQ(ErrorOf([&] { MoveCursor(bad.row, bad.column); }), 5) << bad.row << "," << bad.column;
        ExpectCursor(2, 3);
    }
    MoveCursor(30, 80);
    ExpectCursor(30, 80);
}

// ---- number formats ------------------------------------------------------

TEST_F(Text, PrintNumberWritesSignDigitsAndATrailingBlank) {
    struct Case {
        int32_t number;
        std::string text;
    };
    const Case cases[] = {
        {53, " 53 "},        {-7, "-7 "},          {0, " 0 "},
        {-32768, "-32768 "}, {100000, " 100000 "}, {-2147483647 - 1, "-2147483648 "},
    };
    for (const Case& number : cases) {
        MoveCursor(1, 1);
        PrintNumber(number.number);
        const int length = static_cast<int>(number.text.size());
        EXPECT_EQ(TextAt(1, 1, length + 1), number.text + " ") << number.number;
        ExpectCursor(1, 1 + length);
    }
}

TEST_F(Text, PrintNumberTrailingBlankCountsInTheFitCheck) {
    // " 53 " needs 4 columns; column 78 leaves 3
    MoveCursor(1, 78);
    PrintNumber(53);
    EXPECT_EQ(TextAt(1, 78, 80), "   ");
    EXPECT_EQ(TextAt(2, 1, 4), " 53 ");
    // column 77 leaves 4: it fits and the cursor waits behind the row
    MoveCursor(4, 77);
    PrintNumber(53);
    EXPECT_EQ(TextAt(4, 77, 80), " 53 ");
    ExpectCursor(4, 81);
}

struct FloatField {
    float value;
    std::string text;
};

TEST_F(Text, FormattedFloatRoundsHalfAwayFromZeroOnTheExactValue) {
    const FloatField cases[] = {
        {12.5f, "  13"},
        {12.49f, "  12"},
        {0.4f, "   0"},
        {0.5f, "   1"},
        {2.5f, "   3"},  // half away, not to the even 2
        {9999.4f, "9999"},
        {9999.5f, "%10000"},
        {-2.5f, "  -3"},
        {-0.4f, "   0"},  // -0 has no sign
        {-999.4f, "-999"},
        {0.49999997f, "   0"},              // the float just below 0.5: adding 0.5 in float would give 1
        {1e20f, "%100000002004087734272"},  // the float's exact whole value
    };
    for (const FloatField& field : cases) {
        MoveCursor(1, 1);
        PrintText(std::string(30, 'x'), false);
        MoveCursor(1, 1);
        PrintFormatted("####", field.value);
        const int length = static_cast<int>(field.text.size());
        EXPECT_EQ(TextAt(1, 1, length + 1), field.text + "x") << field.value;
        ExpectCursor(1, 1 + length);
    }
}

TEST_F(Text, FormattedIntegerGoesRightAlignedOrWholeBehindAPercentSign) {
    struct Case {
        int32_t value;
        std::string text;
    };
    const Case cases[] = {
        {-5, "  -5"}, {-999, "-999"}, {-1000, "%-1000"}, {10000, "%10000"}, {0, "   0"}, {9999, "9999"},
    };
    for (const Case& field : cases) {
        MoveCursor(1, 1);
        PrintText(std::string(30, 'x'), false);
        MoveCursor(1, 1);
        PrintFormatted("####", field.value);
        const int length = static_cast<int>(field.text.size());
        EXPECT_EQ(TextAt(1, 1, length + 1), field.text + "x") << field.value;
        ExpectCursor(1, 1 + length);
    }
}

TEST_F(Text, FormattedTextAroundTheFieldIsWrittenAsItStands) {
    // Given the tally line: 23 characters, a field of 5, 10 characters; 38 in all
    const std::string format = " Ben\x94tigte Gesamtzeit: ##### Sekunden ";
    MoveCursor(1, 1);
    PrintText(std::string(40, 'x'), false);
    MoveCursor(1, 1);
    PrintFormatted(format, 88);
    EXPECT_EQ(TextAt(1, 1, 39), " Ben\x94tigte Gesamtzeit:    88 Sekunden x");
    ExpectCursor(1, 39);
}

TEST_F(Text, FormattedOutputHasNoFitCheckButWrapsAndScrolls) {
    // From column 60 the 38 characters split: 21 on row 2, 17 on row 3
    MoveCursor(2, 60);
    PrintFormatted(" Ben\x94tigte Gesamtzeit: ##### Sekunden ", 88);
    EXPECT_EQ(TextAt(2, 60, 80), " Ben\x94tigte Gesamtzeit");
    EXPECT_EQ(TextAt(3, 1, 18), ":    88 Sekunden  ");
    ExpectCursor(3, 18);
    // On row 29 the wrap scrolls: "12" stays behind on row 28
    MoveCursor(29, 79);
    PrintFormatted("####", 1234);
    EXPECT_EQ(TextAt(28, 79, 80), "12");
    EXPECT_EQ(TextAt(29, 1, 3), "34 ");
    ExpectCursor(29, 3);
}

TEST_F(Text, FormatWithoutAFieldIsError5) {
    EXPECT_EQ(ErrorOf([] { PrintFormatted("Zeit", 5); }), 5);
    EXPECT_EQ(ErrorOf([] { PrintFormatted("Zeit", 5.0f); }), 5);
}

// ---- font and code page --------------------------------------------------

TEST(Font, BlankCodesAndBlockCharacters) {
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(GlyphRows(0)[r], 0) << r;
        EXPECT_EQ(GlyphRows(' ')[r], 0) << r;
        EXPECT_EQ(GlyphRows(255)[r], 0) << r;
        EXPECT_EQ(GlyphRows(219)[r], 0xFF) << r;                 // full block
        EXPECT_EQ(GlyphRows(220)[r], r < 8 ? 0x00 : 0xFF) << r;  // lower half
        EXPECT_EQ(GlyphRows(221)[r], 0xF0) << r;                 // left half
        EXPECT_EQ(GlyphRows(222)[r], 0x0F) << r;                 // right half
        EXPECT_EQ(GlyphRows(223)[r], r < 8 ? 0xFF : 0x00) << r;  // upper half
    }
}

TEST(Font, EveryOtherCodeHasItsOwnVisibleGlyph) {
    // 253 codes besides 0, 32 and 255: each lights pixels and no two look alike,
    // so text read back off the screen is unambiguous
    for (int a = 1; a < 255; ++a) {
        if (a == ' ') continue;
        const uint8_t* rows = GlyphRows(static_cast<uint8_t>(a));
        EXPECT_NE(std::string(rows, rows + 16), std::string(16, '\0')) << a;
        for (int b = a + 1; b < 255; ++b) {
            const uint8_t* other = GlyphRows(static_cast<uint8_t>(b));
            EXPECT_NE(std::string(rows, rows + 16), std::string(other, other + 16)) << a << " " << b;
        }
    }
}

TEST(Cp437, TextBecomesUtf8) {
    EXPECT_EQ(Cp437ToUtf8(" bei der Durchf\x81hrung von ZIRK 1.0!"), " bei der Durchführung von ZIRK 1.0!");
    EXPECT_EQ(Cp437ToUtf8("\x84\x94\x81\x8e\x99\x9a\xe1"), "äöüÄÖÜß");
    EXPECT_EQ(Cp437ToUtf8("\x01\x7f\xdb\xc9\xe3\xf8"), "☺⌂█╔π°");
    EXPECT_EQ(Cp437ToUtf8(std::string("\0\xff", 2)), " \u00a0");
    EXPECT_EQ(Cp437ToUtf8(""), "");
}

}  // namespace
