// SPDX-License-Identifier: GPL-2.0-or-later
// Folding the keyboard's one- and two-byte keys into one number.
#include "shell/key_reader.h"

#include <cstdint>
#include <string>

#include "services/machine.h"

KeyCode FoldKeyText(std::string_view keyText) {
    // Formed as a 16-bit sum and then held exactly in single precision.
    const auto byte = [&](size_t i) { return static_cast<int16_t>(static_cast<uint8_t>(keyText[i])); };
    const int16_t code = (keyText.size() == 2) ? static_cast<int16_t>(kExtendedKeyOffset + byte(1)) : byte(0);
    return static_cast<KeyCode>(code);
}

void ReadKeyCode(KeyCode& keyCode) {
    std::string keyText;
    do {
        keyText = PollKey();
    } while (keyText.empty());
    keyCode = FoldKeyText(keyText);
}
