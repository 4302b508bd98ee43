// SPDX-License-Identifier: GPL-2.0-or-later
// Between the screen and the text unit: clearing the screen also sends the
// text cursor home.
#pragma once

// Text cursor to row 1, column 1.
void HomeTextCursor();
