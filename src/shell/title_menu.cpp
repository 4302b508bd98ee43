// SPDX-License-Identifier: GPL-2.0-or-later
// The program's entry: the title screen with its four-entry menu.
#include "shell/title_menu.h"

#include <cstdint>
#include <new>

#include "game/game.h"
#include "services/machine.h"
#include "services/rounding.h"
#include "services/run_time_error.h"
#include "shell/error_trap.h"
#include "shell/key_reader.h"
#include "shell/text_pages.h"

namespace {

// The lowest byte holds red, so plain 20 is red alone; each level runs from 0 to 63.
constexpr int32_t kDarkRed = 20;      // red 20, green 0, blue 0
constexpr int32_t kWhite = 0x3F3F3F;  // 63 in every level
constexpr char kCreditLine[] = "Labyrinthspiel auf Zeit  -  2026";
// sizeof counts the closing NUL too, hence the minus one.
static_assert(sizeof kCreditLine - 1 == 32, "the credit line fills its 32 cells");

void PrintAt(float row, float column, const char* text) {
    MoveCursor(static_cast<int16_t>(RoundHalfEven(row)), static_cast<int16_t>(RoundHalfEven(column)));
    PrintText(text, false);
}

// The inner loop swallows keys without a menu entry and leaves the screen alone; a break leaves
// only that loop, so the outer one clears and redraws the title after a page or a game.
[[noreturn]] void TitleLoop() {
    for (;;) {
        ClearScreen();
        DrawTitleScreen();
        for (;;) {
            KeyCode menuKey = 0;
            ReadKeyCode(menuKey);
            if (menuKey == kKeyEscape) EndProgram();
            if (menuKey == kKeyF1) {
                ShowTextPage("hilfe.dat", 1);
                break;
            }
            if (menuKey == kKeyF2) {
                ShowTextPage("info.dat", 2);
                break;
            }
            if (menuKey == kKeyEnter) {
                // Set anew for each game. The maze dump of the end-to-end tests repeats this 2 as
                // its own constant, so change both together.
                int16_t difficulty = 2;
                PlayGame(difficulty);
                break;
            }
        }
    }
}

}  // namespace

void DrawTitleScreen() {
    // The anchors are single-precision numbers, set anew on every pass.
    const float headingRow = 5;
    const float menuRow = headingRow + 16;
    const float headingColumn = 33;
    const float menuColumn = 16;

    // On 80 columns the three heading lines centre on the screen: 15 characters from column 33, 21
    // from 30, 32 from 25.
    PrintAt(headingRow, headingColumn, "Z I R K   1 . 0");
    PrintAt(headingRow + 2, headingColumn - 3, "DAS TORKELWEG - SPIEL");
    PrintAt(headingRow + 6, headingColumn - 8, kCreditLine);
    // \x81 is ü in code page 437. The literal is split after it because c is a hex digit and would
    // otherwise join the escape.
    PrintAt(menuRow, menuColumn,
            "Spiel starten:         <ENTER>  - Taste dr\x81"
            "cken");
    // \x84 (ä) needs no split, as u is no hex digit.
    PrintAt(menuRow + 2, menuColumn,
            "Erl\x84uterungen:         <F1>     - Taste dr\x81"
            "cken");
    PrintAt(menuRow + 4, menuColumn,
            "Herstellerinformation: <F2>     - Taste dr\x81"
            "cken");
    PrintAt(menuRow + 6, menuColumn,
            "Programm beenden:      <ESCAPE> - Taste dr\x81"
            "cken");
}

void TitleMenu() {
    SetGraphicsMode();
    // From here on every run-time error ends in the trap.
    try {
        // Attribute 0 is the background, so the title stands on white.
        SetPaletteColour(15, kDarkRed);
        SetPaletteColour(0, kWhite);
        TitleLoop();
    } catch (const RunTimeError& error) {
        FatalErrorTrap(error);
    } catch (const std::bad_alloc&) {
        // bad_alloc carries no run-time error number, so it is given one here.
        FatalErrorTrap(kErrorOutOfMemory);
    }
}
