// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The program's entry: title screen and menu, for the rest of its life.
[[noreturn]] void TitleMenu();

// The title's texts, drawn on the screen as it is. A game played back
// starts on them, as every game starts from the title: the playfield's
// clearing leaves the last line of the menu's descenders below it.
void DrawTitleScreen();
