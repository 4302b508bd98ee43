// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "headless/headless_host.h"
#include "services/pc_keys.h"
#include "shell/key_reader.h"

namespace {

// Checks how key text becomes one number and how ReadKeyCode takes keys from the type-ahead queue.
// A single byte keeps its unsigned value, and an extended key gives 1000 plus its scan code. The
// reading tests call HeadlessReset first, because the queue and the virtual clock outlive a single
// test.
struct Fold {
    std::string keyText;
    KeyCode expected;
};

TEST(KeyReader, FoldsOrdinaryAndExtendedKeys) {
    // F1 has scan code 59 and gives 1059. "\xff" must give 255, not -1, where char is signed. The
    // last case needs the counted string, as a "\0" literal would convert to an empty one.
    const Fold folds[] = {
        {PcCharacterKey(kPcEnter), 13},
        {PcCharacterKey(kPcEscape), 27},
        {"a", 97},
        {"A", 65},
        {"0", 48},
        {"\x81", 129},
        {"\xff", 255},
        {ExtendedKey(kPcScanF1), 1059},
        {ExtendedKey(kPcScanF2), 1060},
        {ExtendedKey(kPcFunctionKeys[9].normal), 1068},
        {ExtendedKey(kPcScanHome), 1071},
        {ExtendedKey(kPcScanEnd), 1079},
        {ExtendedKey(kPcScanInsert), 1082},
        {ExtendedKey(kPcScanDelete), 1083},
        {ExtendedKey(PcLetterScanCode('A')), 1030},
        {ExtendedKey(kPcScanUp), 1072},
        {ExtendedKey(kPcFunctionKeys[11].normal), 1134},
        {ExtendedKey(255), 1255},
        {std::string(1, '\0'), 0},
    };
    for (const Fold& fold : folds) EXPECT_EQ(FoldKeyText(fold.keyText), fold.expected) << fold.expected;
    // Scan code 59 (F1) and character 59 (";") never share a code.
    EXPECT_NE(FoldKeyText(";"), FoldKeyText(ExtendedKey(kPcScanF1)));
}

TEST(KeyReader, ReturnsKeysTypedAheadOneAtATimeInOrder) {
    HeadlessReset();
    KeyboardPush("x");
    KeyboardPush(ExtendedKey(kPcScanDown));
    KeyboardPush(PcCharacterKey(kPcEnter));
    KeyCode code = -1;
    ReadKeyCode(code);
    EXPECT_EQ(code, 120);
    ReadKeyCode(code);
    EXPECT_EQ(code, kKeyDown);
    // Two of three keys are taken, so reading must not drain the queue.
    EXPECT_EQ(KeyboardPending(), 1);
    ReadKeyCode(code);
    EXPECT_EQ(code, kKeyEnter);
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
