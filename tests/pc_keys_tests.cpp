// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard's codes against the BIOS's numbers, derived from the
// keyboard's own layout where the numbers follow it.
#include "services/pc_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/key_reader.h"

namespace {

TEST(PcKeys, FunctionKeysRunInFourBlocksAndTheEnhancedKeysApart) {
    // F1..F10: 59.., Shift 84.., Ctrl 94.., Alt 104..; F11, F12 from 133 on, by state.
    for (int i = 0; i < 10; ++i) {
        const PcScanCodes& key = kPcFunctionKeys[i];
        EXPECT_EQ(key.normal, 59 + i) << i;
        EXPECT_EQ(key.shift, 84 + i) << i;
        EXPECT_EQ(key.ctrl, 94 + i) << i;
        EXPECT_EQ(key.alt, 104 + i) << i;
    }
    for (int i = 0; i < 2; ++i) {
        const PcScanCodes& key = kPcFunctionKeys[10 + i];
        EXPECT_EQ(key.normal, 133 + i) << i;
        EXPECT_EQ(key.shift, 135 + i) << i;
        EXPECT_EQ(key.ctrl, 137 + i) << i;
        EXPECT_EQ(key.alt, 139 + i) << i;
    }
}

TEST(PcKeys, CursorKeysAreTheKeypadsScanCodes) {
    // The keypad's keys 7 8 9 - 4 5 6 + 1 2 3 0 . have scan codes 71..83; the cursor keys are
    // its 7 8 9 4 6 1 2 3 0 .; Shift changes nothing, Alt adds 80, Ctrl has codes of its own.
    struct Row {
        PcCursorKey key;
        int keypadIndex;
        int ctrl;
    };
    const Row rows[] = {
        {PcCursorKey::kHome, 0, 119},    {PcCursorKey::kUp, 1, 141},        {PcCursorKey::kPageUp, 2, 132},
        {PcCursorKey::kLeft, 4, 115},    {PcCursorKey::kRight, 6, 116},     {PcCursorKey::kEnd, 8, 117},
        {PcCursorKey::kDown, 9, 145},    {PcCursorKey::kPageDown, 10, 118}, {PcCursorKey::kInsert, 11, 146},
        {PcCursorKey::kDelete, 12, 147},
    };
    for (const Row& row : rows) {
        const PcScanCodes& key = PcCursorScanCodes(row.key);
        EXPECT_EQ(key.normal, 71 + row.keypadIndex) << row.keypadIndex;
        EXPECT_EQ(key.shift, key.normal) << row.keypadIndex;
        EXPECT_EQ(key.alt, key.normal + 80) << row.keypadIndex;
        EXPECT_EQ(key.ctrl, row.ctrl) << row.keypadIndex;
    }
}

TEST(PcKeys, LetterKeysAreNumberedAlongTheRows) {
    // The rows QWERTYUIOP, ASDFGHJKL and ZXCVBNM start at 16, 30 and 44.
    const struct {
        const char* letters;
        int first;
    } rows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
    for (const auto& row : rows) {
        for (int i = 0; row.letters[i] != '\0'; ++i) {
            EXPECT_EQ(PcLetterScanCode(row.letters[i]), row.first + i) << row.letters[i];
        }
    }
}

TEST(PcKeys, TheProgramsKeysHaveTheirCodes) {
    // Enter 13, Esc 27; F1 1059, F2 1060, Up 1072, Left 1075, Right 1077, Down 1080.
    EXPECT_EQ(kKeyEnter, 13);
    EXPECT_EQ(kKeyEscape, 27);
    EXPECT_EQ(kKeyF1, 1059);
    EXPECT_EQ(kKeyF2, 1060);
    EXPECT_EQ(kKeyUp, 1072);
    EXPECT_EQ(kKeyLeft, 1075);
    EXPECT_EQ(kKeyRight, 1077);
    EXPECT_EQ(kKeyDown, 1080);
    EXPECT_EQ(PcExtendedKey(kPcScanUp), std::string("\0\x48", 2));
    EXPECT_EQ(PcCharacterKey(kPcEscape), "\x1b");
}

}  // namespace
