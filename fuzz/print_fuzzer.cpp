// SPDX-License-Identifier: GPL-2.0-or-later
// Prints arbitrary bytes at arbitrary cursor positions: the input is read as
// a list of operations (MoveCursor to any row and column, PrintText of any
// bytes with or without a line end, PrintNumber of any number, PrintFormatted
// of any format with any single-precision or integer value). Checked:
//   - run-time error 5 exactly when the arguments are out of range (a
//     cursor outside 1..30 x 1..80, a format without a field, a value that is
//     no finite number), and no other error;
//   - the cursor always in rows 1..30 and columns 1..81 (81: behind a full
//     row);
//   - text drawn on a blank screen leaves only attributes 0 and 15, and row
//     30, outside the scrolling window, stays blank unless the cursor was put
//     there;
//   - no read or write outside the framebuffer (the sanitizers).
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "null_host/null_host.h"
#include "services/machine_host.h"
#include "services/machine_probe.h"
#include "services/run_time_error.h"
#include "services/unit_reset.h"
#include "test_support.h"

namespace {

constexpr int kMaxOperations = 32;
constexpr int kRow30Top = (kTextRows - 1) * 16;

[[noreturn]] void Fail(const char* what, int operation) {
    std::fprintf(stderr, "print: %s (operation %d)\n", what, operation);
    std::abort();
}

// Runs one operation; true when it raised error 5.
bool RaisedFive(const std::function<void()>& operation, int index) {
    const int16_t error = ErrorOf(operation);
    if (error != 0 && error != kErrorIllegalFunctionCall) Fail("a run-time error other than 5", index);
    return error != 0;
}

bool HasField(const std::string& format) { return format.find('#') != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetScreenUnit();
    ResetTextUnit();
    ResetSoundUnit();
    FuzzedDataProvider input(data, size);
    bool cursorInRow30 = false;
    for (int index = 0; index < kMaxOperations && input.remaining_bytes() > 0; ++index) {
        bool raised = false;
        bool expectFive = false;
        switch (input.ConsumeIntegralInRange<int>(0, 4)) {
            case 0: {
                // Mostly near the grid, sometimes anywhere.
                const bool near = input.ConsumeBool();
                const int16_t row =
                    near ? input.ConsumeIntegralInRange<int16_t>(-1, 32) : input.ConsumeIntegral<int16_t>();
                const int16_t column =
                    near ? input.ConsumeIntegralInRange<int16_t>(-1, 82) : input.ConsumeIntegral<int16_t>();
                expectFive = row < 1 || row > kTextRows || column < 1 || column > kTextColumns;
                raised = RaisedFive([&] { MoveCursor(row, column); }, index);
                if (!raised && row == kTextRows) cursorInRow30 = true;
                break;
            }
            case 1: {
                const std::string text = input.ConsumeRandomLengthString(160);
                const bool endLine = input.ConsumeBool();
                raised = RaisedFive([&] { PrintText(text, endLine); }, index);
                break;
            }
            case 2: {
                const int32_t number = input.ConsumeIntegral<int32_t>();
                raised = RaisedFive([&] { PrintNumber(number); }, index);
                break;
            }
            case 3: {
                const std::string format = input.ConsumeRandomLengthString(100);
                const uint32_t bits = input.ConsumeIntegral<uint32_t>();
                float value = 0;
                std::memcpy(&value, &bits, sizeof value);  // NaN and the infinities too
                expectFive = !HasField(format) || !std::isfinite(value);
                raised = RaisedFive([&] { PrintFormatted(format, value); }, index);
                break;
            }
            default: {
                const std::string format = input.ConsumeRandomLengthString(100);
                const int32_t value = input.ConsumeIntegral<int32_t>();
                expectFive = !HasField(format);
                raised = RaisedFive([&] { PrintFormatted(format, value); }, index);
                break;
            }
        }
        if (raised != expectFive)
            Fail(raised ? "error 5 for good arguments" : "no error 5 for bad arguments", index);
        const TextCursor cursor = CursorPosition();
        if (cursor.row < 1 || cursor.row > kTextRows || cursor.column < 1 ||
            cursor.column > kTextColumns + 1) {
            Fail("cursor outside the grid", index);
        }
    }
    // Whole-screen checks through the C library, which the fuzzer's
    // comparison tracing leaves alone: a traced loop over every pixel would
    // cost more than the printing.
    const uint8_t* pixels = ScreenPixels();
    constexpr size_t kPixelCount = size_t(kScreenWidth) * kScreenHeight;
    for (int attribute = 1; attribute < kAttributeCount; ++attribute) {
        if (attribute != kTextAttribute && std::memchr(pixels, attribute, kPixelCount) != nullptr) {
            Fail("a pixel neither background nor text colour", -1);
        }
    }
    static const uint8_t kBlankRow[kScreenWidth * 16] = {};
    if (!cursorInRow30 && std::memcmp(pixels + kRow30Top * kScreenWidth, kBlankRow, sizeof kBlankRow) != 0) {
        Fail("row 30 written", -1);
    }
    return 0;
}
