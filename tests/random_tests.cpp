// SPDX-License-Identifier: GPL-2.0-or-later
// The random generator: its sequence from program start and the re-seed.
#include <gtest/gtest.h>

#include <vector>

#include "headless/headless_host.h"
#include "services/machine.h"
#include "services/machine_host.h"

namespace {

constexpr float kScale = 16777216.0f;  // 2^24

class RandomNumbers : public ::testing::Test {
protected:
    void SetUp() override { HeadlessReset(); }
};

TEST_F(RandomNumbers, FirstGameStartsFromTheSameFourDraws) {
    // Given program start (s = 0x050000) and Reseed(1): s = 0x3FF000
    Reseed(1.0);
    EXPECT_EQ(GeneratorState(), 4190208u);
    // Then s <- (s * 0xFD43FD + 0xC39EC3) mod 2^24 gives these, each / 2^24
    EXPECT_EQ(Random(), 12832451 / kScale);
    EXPECT_EQ(Random(), 1769082 / kScale);
    EXPECT_EQ(Random(), 10292053 / kScale);
    EXPECT_EQ(Random(), 15732932 / kScale);
    EXPECT_FLOAT_EQ(12832451 / kScale, 0.76487368f);
}

TEST_F(RandomNumbers, WithoutReseedTheFirstDrawComesFromTheStartState) {
    // (0x050000 * 0xFD43FD + 0xC39EC3) mod 2^24 = 11837123
    EXPECT_EQ(Random(), 11837123 / kScale);
}

TEST_F(RandomNumbers, TwoReseedsInARowAreOne) {
    Reseed(1.0);
    Reseed(1.0);
    EXPECT_EQ(GeneratorState(), 4190208u);
    EXPECT_EQ(Random(), 12832451 / kScale);
}

TEST_F(RandomNumbers, ReseedKeepsTheLowEightBits) {
    // Given one draw after Reseed(1): s = 12832451 = 0xC3CEC3
    Reseed(1.0);
    Random();
    // When the next game re-seeds
    Reseed(1.0);
    // Then the middle bits are 0x3FF0 again and the low byte 0xC3 stays
    EXPECT_EQ(GeneratorState(), 0x3FF0C3u);
}

TEST_F(RandomNumbers, ReseedTakesTheTopTwoWordsOfTheDoublePattern) {
    // w3 and w2 are the top two 16-bit words of the IEEE pattern:
    // 0.5 = 3FE0 0000... -> 3FE0; -1 = BFF0 0000... -> BFF0;
    // 1 + 2^-20 = 3FF0 0001 0000 0000 -> 3FF0 ^ 0001 = 3FF1;
    // 3.14159 = 4009 21F9 ... -> 4009 ^ 21F9 = 61F0
    struct Case {
        double seed;
        uint32_t state;
    };
    for (const Case& c : {Case{0.5, 0x3FE000}, Case{-1.0, 0xBFF000}, Case{1.0 + 1.0 / 1048576.0, 0x3FF100},
                          Case{3.14159, 0x61F000}}) {
        HeadlessReset();
        Reseed(c.seed);
        EXPECT_EQ(GeneratorState(), c.state) << c.seed;
    }
}

TEST_F(RandomNumbers, SequenceHasTheFullPeriodAndStaysBelowOne) {
    // Every one of the 2^24 states comes exactly once before the sequence
    // repeats, 0 and 2^24 - 1 included; each result is the state / 2^24
    std::vector<bool> seen(1u << 24, false);
    const uint32_t start = GeneratorState();
    for (uint32_t i = 0; i < (1u << 24); ++i) {
        const float value = Random();
        const uint32_t state = GeneratorState();
        ASSERT_FALSE(seen[state]) << "state " << state << " again after " << i << " draws";
        seen[state] = true;
        ASSERT_EQ(value, float(state) / kScale);
        ASSERT_LT(value, 1.0f);
    }
    EXPECT_EQ(GeneratorState(), start);
}

}  // namespace
