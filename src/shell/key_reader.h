// SPDX-License-Identifier: GPL-2.0-or-later
// Keys as one number: the character code of an ordinary key, or 1000 plus
// the scan code of an extended key.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/pc_keys.h"

using KeyCode = float;

constexpr int16_t kExtendedKeyOffset = 1000;

constexpr KeyCode kKeyEnter = kPcEnter;
constexpr KeyCode kKeyEscape = kPcEscape;
constexpr KeyCode kKeyF1 = kExtendedKeyOffset + kPcScanF1;
constexpr KeyCode kKeyF2 = kExtendedKeyOffset + kPcScanF2;
constexpr KeyCode kKeyUp = kExtendedKeyOffset + kPcScanUp;
constexpr KeyCode kKeyLeft = kExtendedKeyOffset + kPcScanLeft;
constexpr KeyCode kKeyRight = kExtendedKeyOffset + kPcScanRight;
constexpr KeyCode kKeyDown = kExtendedKeyOffset + kPcScanDown;

// Folds a key text from PollKey (one or two bytes, not empty).
KeyCode FoldKeyText(std::string_view keyText);
// Waits for the next key and stores its code in the caller's variable.
void ReadKeyCode(KeyCode& keyCode);
