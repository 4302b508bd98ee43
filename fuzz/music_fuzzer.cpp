// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to PlayMusic as a music text and checks the outcome
// against a plain reading of the music language: blanks skipped, O n with n
// 0..6, L n with n 1..64, the note letters A..G in either case, and nothing
// else. A text that breaks these rules must raise run-time error 5 before
// anything sounds; any other text must play exactly its notes (a tone and a
// rest each, at the frequency of the note's octave and the length in force)
// and return with the player idle. A crash, another error number or a hang
// (the tone player runs on the null host's virtual clock) is a failure.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "null_host/null_host.h"
#include "services/machine_host.h"
#include "services/run_time_error.h"
#include "services/unit_reset.h"
#include "test_support.h"

namespace {

[[noreturn]] void Fail(const char* what, size_t index) {
    std::fprintf(stderr, "music: %s (entry %zu)\n", what, index);
    std::abort();
}

// The expected tones and rests of a text; false when the text is bad.
bool ReferenceEntries(std::string_view text, std::vector<ToneEntry>& entries) {
    // Octave 6 from C to B; lower octaves halve it, an exact half rounded up.
    constexpr int32_t kOctaveSix[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                                        5920, 6272, 6645, 7040, 7459, 7902};
    constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G above C
    int octave = 4;
    int length = 4;
    size_t i = 0;
    const auto blanks = [&] {
        while (i < text.size() && text[i] == ' ') ++i;
    };
    // Digits after blanks; false when there are none or the value is out of
    // range (a long run of digits is out of range too).
    const auto number = [&](int lowest, int highest, int& value) {
        blanks();
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        long long v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (v <= highest) v = v * 10 + (text[i] - '0');
            ++i;
        }
        value = static_cast<int>(v);
        return v >= lowest && v <= highest;
    };
    for (;;) {
        blanks();
        if (i >= text.size()) return true;
        char command = text[i++];
        if (command >= 'a' && command <= 'z') command = static_cast<char>(command - 'a' + 'A');
        if (command == 'O') {
            if (!number(0, 6, octave)) return false;
        } else if (command == 'L') {
            if (!number(1, 64, length)) return false;
        } else if (command >= 'A' && command <= 'G') {
            // A whole note at 120 quarters a minute is 800 units.
            const int32_t units = 800 / length;
            const int shift = 6 - octave;
            const int32_t six = kOctaveSix[kSemitone[command - 'A']];
            const int32_t hz = shift == 0 ? six : (six + (1 << (shift - 1))) >> shift;
            entries.push_back({1193180 / hz, 7 * units / 8 > 0 ? 7 * units / 8 : 1});
            if (units / 8 > 0) entries.push_back({0, units / 8});
        } else {
            return false;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ResetSoundUnit();
    NullHostClearTones();
    std::vector<ToneEntry> expected;
    const bool good = ReferenceEntries(text, expected);
    const int16_t error = ErrorOf([&] { PlayMusic(text); });
    const std::vector<ToneEntry>& started = NullHostTones();
    if (error != 0) {
        if (error != kErrorIllegalFunctionCall) Fail("a run-time error other than 5", 0);
        if (good) Fail("error 5 for a good text", 0);
        if (!started.empty() || SoundBusy()) Fail("a bad text sounded", 0);
        return 0;
    }
    if (!good) Fail("a bad text played without error 5", 0);
    if (SoundBusy()) Fail("PlayMusic returned before the tune had ended", 0);
    if (started.size() != expected.size()) Fail("not every note and rest was played", started.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (started[i].divisor != expected[i].divisor) Fail("wrong pitch", i);
        if (started[i].units != expected[i].units) Fail("wrong length", i);
    }
    return 0;
}
