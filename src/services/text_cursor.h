// Between the screen and the text unit: clearing the screen also sends the
// text cursor home.
#pragma once

// Text cursor to row 1, column 1.
void HomeTextCursor();
