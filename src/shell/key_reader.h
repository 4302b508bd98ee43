// SPDX-License-Identifier: GPL-2.0-or-later
// Keys as one number: the character code of an ordinary key, or 1000 plus
// the scan code of an extended key.
#pragma once

#include <string_view>

using KeyCode = float;

constexpr KeyCode kKeyEnter = 13;
constexpr KeyCode kKeyEscape = 27;
constexpr KeyCode kKeyF1 = 1059;
constexpr KeyCode kKeyF2 = 1060;
constexpr KeyCode kKeyUp = 1072;
constexpr KeyCode kKeyLeft = 1075;
constexpr KeyCode kKeyRight = 1077;
constexpr KeyCode kKeyDown = 1080;

// Folds a key text from PollKey (one or two bytes, not empty).
KeyCode FoldKeyText(std::string_view keyText);
// Waits for the next key and stores its code in the caller's variable.
void ReadKeyCode(KeyCode& keyCode);
