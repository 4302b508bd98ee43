// SPDX-License-Identifier: GPL-2.0-or-later
// One game: eight mazes from coarse to fine, each with its box in the level
// strip, and the tally of the total time.
#include "game/game.h"
#include "game/layout.h"
#include "game/level_table.h"
#include "game/maze.h"
#include "game/maze_drawing.h"
#include "game/player_run.h"
#include "services/host.h"
#include "services/machine.h"
#include "services/rounding.h"
#include "shell/key_reader.h"

namespace {

constexpr int16_t kBackground = 0;
constexpr int16_t kTallyRow = 11;
constexpr int16_t kTallyColumn = 21;

void ClearPlayfield() {
    FillBox(Point{float(kPlayfieldLeft), float(kPlayfieldTop)},
            Point{float(kPlayfieldLeft + kPlayfieldWidth), float(kPlayfieldTop + kPlayfieldHeight)},
            kBackground);
}

void DrawLevelStrip(const LevelTable& table) {
    for (int16_t n = 1; n <= kLevelCount; ++n) {
        const StripBoxCorners box = StripBox(n);
        DrawBox(box.topLeft, box.bottomRight, table.levelColour[n]);
    }
}

// The tally box is placed from the playfield's width alone, without its
// left edge: x 150 to 490, y 145 to 253, around the three texts.
void ShowFinalTally(const LevelTable& table) {
    FillBox(Point{kPlayfieldWidth * 0.5f - 150, kPlayfieldTop + kPlayfieldHeight * 0.5f - 75},
            Point{kPlayfieldWidth * 0.5f + 190, kPlayfieldTop + kPlayfieldHeight * 0.5f + 33},
            table.levelColour[kLevelCount]);
    // Kept in 32 bits: eight levels of up to a day each still show their
    // true sum, where 16 bits would wrap after nine hours.
    int32_t totalTime = 0;
    for (int16_t n = 1; n <= kLevelCount; ++n) totalTime += table.levelTime[n];

    MoveCursor(kTallyRow, kTallyColumn);
    PrintText(" Gratuliere! Alle Labyrinthe geschafft! ", false);
    MoveCursor(kTallyRow + 2, kTallyColumn + 1);
    PrintFormatted(" Ben\x94tigte Gesamtzeit: ##### Sekunden ", totalTime);
    MoveCursor(kTallyRow + 4, kTallyColumn + 3);
    PrintText(" Weiter mit der <ESCAPE> - Taste ", true);
    HostGameTally(&table.levelTime[1], kLevelCount);

    KeyCode code = 0;
    do {
        ReadKeyCode(code);
    } while (static_cast<int16_t>(RoundHalfEven(code)) != static_cast<int16_t>(kKeyEscape));
}

}  // namespace

void PlayGame(int16_t& difficulty) {
    HostGameStarted(difficulty);
    Reseed(1.0);  // every game's mazes follow from this
    LevelTable table = MakeLevelTable(ScaleFactorFor(difficulty));
    DrawLevelStrip(table);

    MazeGrid grid;  // each level's grid replaces the last; released on return
    for (int16_t level = 1; level <= kLevelCount; ++level) {
        ClearPlayfield();
        const LevelSize size = FormLevelSize(table, level);
        const int16_t colour = table.levelColour[level];
        const StripBoxCorners box = StripBox(level);
        FillBox(box.topLeft, box.bottomRight, colour);

        BuildMaze(grid, size.columnCount, size.rowCount, size.entranceRow);
        const CellPixelSize cellPixels = DrawMaze(grid, kPlayfield, colour);
        const LevelRun run{level, size.entranceRow, colour, cellPixels};
        HostLevelStarted(level);
        if (PlayerRun(grid, run, table.levelTime[level]) == RunOutcome::kAbandoned) {
            HostGameEnded();
            return;
        }
        // One key pressed towards the end of the run, as during the tune,
        // is dropped; any further ones reach the next level.
        PollKey();
    }
    ShowFinalTally(table);
    HostGameEnded();
}
