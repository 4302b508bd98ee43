// SPDX-License-Identifier: GPL-2.0-or-later
// Ctrl+F5: the picture as it stands, never the scaled window, saved as a
// PNG in the player's pictures directory.
#pragma once

#include <string>

// Saves it and writes the path, or why it could not be saved, to stderr.
// Returns the same for the window's title.
std::string TakeScreenshot();
