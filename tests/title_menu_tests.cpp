// SPDX-License-Identifier: GPL-2.0-or-later
// The title screen, its menu keys and the error trap, run as a whole program
// on the headless host.
#include <gtest/gtest.h>

#include "headless/headless_host.h"
#include "headless/screen_text.h"
#include "services/machine_host.h"
#include "services/machine_probe.h"
#include "services/pc_keys.h"
#include "shell/error_trap.h"
#include "shell/title_menu.h"

namespace {

const std::string kF1 = ExtendedKey(kPcScanF1);
const std::string kF3 = ExtendedKey(kPcFunctionKeys[2].normal);
const std::string kUp = ExtendedKey(kPcScanUp);

constexpr uint32_t kShownWhite = 0xFFFFFF;
constexpr uint32_t kShownDarkRed = 0x510000;  // 20 of 63 is 81 of 255

struct TitleText {
    int row;
    int column;
    std::string text;
};

const TitleText kTitleTexts[] = {
    {5, 33, "Z I R K   1 . 0"},
    {7, 30, "DAS TORKELWEG - SPIEL"},
    {11, 25, "Labyrinthspiel auf Zeit  -  2026"},
    {21, 16,
     "Spiel starten:         <ENTER>  - Taste dr\x81"
     "cken"},
    {23, 16,
     "Erl\x84uterungen:         <F1>     - Taste dr\x81"
     "cken"},
    {25, 16,
     "Herstellerinformation: <F2>     - Taste dr\x81"
     "cken"},
    {27, 16,
     "Programm beenden:      <ESCAPE> - Taste dr\x81"
     "cken"},
};

// Runs the program until the key script has been used up and the title
// screen waits, then ends it with Esc; the check runs just before the Esc.
int RunTitleMenuThenEscape(const std::function<void()>& checkBeforeEscape) {
    bool checked = false;
    HeadlessOnPoll([&] {
        if (!checked && HeadlessNowMicros() >= 500000) {
            checked = true;
            checkBeforeEscape();
            KeyboardPush(PcCharacterKey(kPcEscape));
        }
    });
    return HeadlessRunProgram([] { TitleMenu(); });
}

void ExpectTitleScreen() {
    for (const TitleText& title : kTitleTexts) {
        const int last = title.column + static_cast<int>(title.text.size()) - 1;
        EXPECT_EQ(TextAt(title.row, title.column, last), title.text) << "row " << title.row;
        // Nothing stands beside the text in its row.
        EXPECT_EQ(TextAt(title.row, 1, title.column - 1), std::string(title.column - 1, ' '));
        EXPECT_EQ(TextAt(title.row, last + 1, 80), std::string(80 - last, ' '));
    }
    EXPECT_EQ(HeadlessShownColour(0, 0), kShownWhite);
    EXPECT_EQ(HeadlessShownColour(639, 479), kShownWhite);
}

TEST(TitleMenu, DrawsTheSevenTextsInDarkRedOnWhite) {
    HeadlessReset();
    const int status = RunTitleMenuThenEscape([] {
        ExpectTitleScreen();
        // The "Z" at row 5, column 33 has lit pixels in the text colour.
        bool litFound = false;
        for (int y = 64; y < 80; ++y)
            for (int x = 256; x < 264; ++x) litFound |= HeadlessShownColour(x, y) == kShownDarkRed;
        EXPECT_TRUE(litFound);
        // The cursor stays behind text 7.
        EXPECT_EQ(CursorPosition().row, 27);
        EXPECT_EQ(CursorPosition().column, 63);
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(HeadlessDisplayOpen());
}

TEST(TitleMenu, EscapeEndsAtOnceWithStatusZero) {
    HeadlessReset();
    HeadlessScriptKeys({{1000, PcCharacterKey(kPcEscape)}, {1000, "x"}});  // the second is never read
    EXPECT_EQ(HeadlessRunProgram([] { TitleMenu(); }), 0);
    EXPECT_EQ(KeyboardPending(), 1);
    EXPECT_TRUE(HeadlessTones().empty());
}

TEST(TitleMenu, IgnoresEveryOtherKeyWithoutRedrawing) {
    HeadlessReset();
    for (const std::string& key :
         {std::string("a"), std::string("A"), std::string("7"), kF3, kUp,
          ExtendedKey(kPcFunctionKeys[9].normal), std::string(";"), PcCharacterKey(kPcBackspace)})
        HeadlessPressKey(key, 10000);
    int64_t pollsAtLastKey = 0;
    const int status = RunTitleMenuThenEscape([&] {
        ExpectTitleScreen();
        pollsAtLastKey = HeadlessPollCount();
    });
    EXPECT_EQ(status, 0);
    EXPECT_GT(pollsAtLastKey, 0);
    EXPECT_TRUE(HeadlessTones().empty());
}

TEST(ErrorTrap, ShowsTheNumberWhereTheCursorStandsAndEnds) {
    HeadlessReset();
    SetGraphicsMode();
    SetPaletteColour(15, 20);
    SetPaletteColour(0, 0x3F3F3F);
    ClearScreen();
    const int status = HeadlessRunProgram([] { FatalErrorTrap(53); });

    // Tone, then the 65-character line from row 1, column 1.
    EXPECT_NE(status, 0);
    ASSERT_FALSE(HeadlessTones().empty());
    EXPECT_EQ(HeadlessTones()[0].divisor, 1193180 / 800);
    EXPECT_EQ(HeadlessTones()[0].units, 44);
    const std::string line = "Fehler mit Fehlernummer =  53  bei der Durchf\x81hrung von ZIRK 1.0!";
    ASSERT_EQ(line.size(), 65u);
    EXPECT_EQ(TextAt(1, 1, 80), line + std::string(15, ' '));
    ASSERT_EQ(HeadlessReportedLines().size(), 1u);
    EXPECT_EQ(HeadlessReportedLines()[0],
              "Fehler mit Fehlernummer =  53  bei der Durchführung von ZIRK 1.0!");
}

TEST(ErrorTrap, MovesAPieceThatDoesNotFitToTheNextRow) {
    HeadlessReset();
    SetGraphicsMode();
    MoveCursor(3, 70);
    HeadlessRunProgram([] { FatalErrorTrap(-7); });
    // The 26-character start does not fit in columns 70..80.
    EXPECT_EQ(TextAt(3, 70, 80), std::string(11, ' '));
    EXPECT_EQ(TextAt(4, 1, 29), "Fehler mit Fehlernummer = -7 ");
}

TEST(TitleMenu, RunTimeErrorsEndInTheTrap) {
    // A missing help page is error 53, shown from row 1 on the cleared screen.
    HeadlessReset();
    HeadlessSetPageDirectories({"", "/nonexistent/share/zirk/"});
    HeadlessPressKey(kF1, 1000);
    const int status = HeadlessRunProgram([] { TitleMenu(); });
    EXPECT_NE(status, 0);
    EXPECT_EQ(TextAt(1, 1, 31), "Fehler mit Fehlernummer =  53  ");
    EXPECT_EQ(TextRow(2), std::string(80, ' '));
}

}  // namespace
