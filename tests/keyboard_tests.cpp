// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard's type-ahead queue.
#include <gtest/gtest.h>

#include <string>

#include "headless/headless_host.h"
#include "services/machine_host.h"
#include "services/pc_keys.h"

namespace {

TEST(Keyboard, PollKeyWithNothingPendingReturnsEmptyAtOnce) {
    HeadlessReset();
    EXPECT_EQ(PollKey(), "");
    EXPECT_EQ(HeadlessPollCount(), 1);  // the host was asked once
    EXPECT_EQ(KeyboardPending(), 0);
}

TEST(Keyboard, KeysComeOutOldestFirst) {
    HeadlessReset();
    const std::string up = ExtendedKey(kPcScanUp);
    EXPECT_TRUE(KeyboardPush("a"));
    EXPECT_TRUE(KeyboardPush(up));
    EXPECT_TRUE(KeyboardPush(PcCharacterKey(kPcEscape)));
    EXPECT_EQ(KeyboardPending(), 3);
    EXPECT_EQ(PollKey(), "a");
    EXPECT_EQ(PollKey(), up);
    EXPECT_EQ(PollKey(), PcCharacterKey(kPcEscape));
    EXPECT_EQ(PollKey(), "");
    EXPECT_EQ(HeadlessPollCount(), 4);  // every poll asks the host, a key pending or not
}

TEST(Keyboard, FifteenKeysAreKeptAndTheSixteenthIsLost) {
    HeadlessReset();
    // Given keys A..O (15) pushed, P finds the queue full
    for (char key = 'A'; key <= 'O'; ++key) EXPECT_TRUE(KeyboardPush(std::string(1, key))) << key;
    EXPECT_FALSE(KeyboardPush("P"));
    EXPECT_EQ(KeyboardPending(), 15);
    // When one is taken there is room for one more
    EXPECT_EQ(PollKey(), "A");
    EXPECT_TRUE(KeyboardPush("Q"));
    // Then the rest come in order, P never
    std::string taken;
    for (std::string key = PollKey(); !key.empty(); key = PollKey()) taken += key;
    EXPECT_EQ(taken, "BCDEFGHIJKLMNOQ");
}

TEST(Keyboard, QueueKeepsOrderAcrossManyFillsAndEmpties) {
    HeadlessReset();
    // 10 in and out, then 15: the ring wraps past its end
    for (int round = 0; round < 3; ++round) {
        const int count = round == 1 ? 15 : 10;
        for (int i = 0; i < count; ++i) ASSERT_TRUE(KeyboardPush(std::string(1, char('a' + i))));
        for (int i = 0; i < count; ++i) EXPECT_EQ(PollKey(), std::string(1, char('a' + i))) << round;
        EXPECT_EQ(KeyboardPending(), 0);
    }
}

TEST(Keyboard, AKeyArrivingDuringAPollIsReturnedByThatPoll) {
    HeadlessReset();
    // Each poll advances the virtual clock 1 ms; the key comes at 20 ms, so
    // the 20th poll takes it in from the host and returns it
    HeadlessPressKey("x", 20000);
    int polls = 0;
    std::string key;
    while (key.empty()) {
        key = PollKey();
        ++polls;
    }
    EXPECT_EQ(key, "x");
    EXPECT_EQ(polls, 20);
}

TEST(Keyboard, OnlyOneOrTwoBytesMakeAKey) {
    HeadlessReset();
    EXPECT_FALSE(KeyboardPush(""));
    EXPECT_FALSE(KeyboardPush("abc"));
    EXPECT_EQ(KeyboardPending(), 0);
}

TEST(Keyboard, ResetDropsPendingKeys) {
    HeadlessReset();
    KeyboardPush("a");
    HeadlessReset();
    EXPECT_EQ(KeyboardPending(), 0);
    EXPECT_EQ(PollKey(), "");
}

}  // namespace
