// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "headless/headless_host.h"
#include "shell/key_reader.h"

namespace {

struct Fold {
    std::string keyText;
    KeyCode expected;
};

TEST(KeyReader, FoldsOrdinaryAndExtendedKeys) {
    const Fold folds[] = {
        {"\r", 13},
        {"\x1b", 27},
        {"a", 97},
        {"A", 65},
        {"0", 48},
        {"\x81", 129},
        {"\xff", 255},
        {ExtendedKey(59), 1059},
        {ExtendedKey(60), 1060},
        {ExtendedKey(68), 1068},
        {ExtendedKey(71), 1071},
        {ExtendedKey(79), 1079},
        {ExtendedKey(82), 1082},
        {ExtendedKey(83), 1083},
        {ExtendedKey(30), 1030},
        {ExtendedKey(72), 1072},
        {ExtendedKey(134), 1134},
        {ExtendedKey(255), 1255},
        {std::string(1, '\0'), 0},
    };
    for (const Fold& fold : folds) EXPECT_EQ(FoldKeyText(fold.keyText), fold.expected) << fold.expected;
    // Scan code 59 (F1) and character 59 (";") never share a code.
    EXPECT_NE(FoldKeyText(";"), FoldKeyText(ExtendedKey(59)));
}

TEST(KeyReader, ReturnsKeysTypedAheadOneAtATimeInOrder) {
    HeadlessReset();
    KeyboardPush("x");
    KeyboardPush(ExtendedKey(80));
    KeyboardPush("\r");
    KeyCode code = -1;
    ReadKeyCode(code);
    EXPECT_EQ(code, 120);
    ReadKeyCode(code);
    EXPECT_EQ(code, 1080);
    EXPECT_EQ(KeyboardPending(), 1);
    ReadKeyCode(code);
    EXPECT_EQ(code, 13);
}

TEST(KeyReader, WaitsUntilAKeyArrives) {
    HeadlessReset();
    HeadlessPressKey("q", 250000);
    KeyCode code = 0;
    ReadKeyCode(code);
    EXPECT_EQ(code, 113);
    EXPECT_GE(HeadlessNowMicros(), 250000);
    EXPECT_LT(HeadlessNowMicros(), 252000);  // returned on the first poll that found it
}

}  // namespace
