// SPDX-License-Identifier: GPL-2.0-or-later
// The random generator: a 24-bit linear congruential sequence with the
// full period of 2^24 draws.
#include <cstring>

#include "services/machine.h"
#include "services/machine_host.h"
#include "services/unit_reset.h"

namespace {

constexpr uint32_t kModulusMask = 0xFFFFFF;  // modulus 2^24
constexpr uint32_t kMultiplier = 0xFD43FD;
constexpr uint32_t kIncrement = 0xC39EC3;
constexpr uint32_t kStateAtStart = 0x050000;

uint32_t state = kStateAtStart;

}  // namespace

float Random() {
    state = (state * kMultiplier + kIncrement) & kModulusMask;  // wraps in 32 bits, mask keeps 24
    return static_cast<float>(state) / 16777216.0f;             // exact: 24 bits fit a float
}

void Reseed(double seed) {
    uint64_t pattern = 0;
    std::memcpy(&pattern, &seed, sizeof pattern);
    const uint32_t w3 = static_cast<uint32_t>(pattern >> 48) & 0xFFFF;
    const uint32_t w2 = static_cast<uint32_t>(pattern >> 32) & 0xFFFF;
    // The middle 16 bits are replaced; the low 8 bits of the old state stay.
    state = ((w3 ^ w2) << 8) | (state & 0xFF);
}

uint32_t GeneratorState() { return state; }

void SetRandomGeneratorState(uint32_t newState) { state = newState & kModulusMask; }

void ResetRandomUnit() { state = kStateAtStart; }
