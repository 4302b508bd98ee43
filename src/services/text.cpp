// SPDX-License-Identifier: GPL-2.0-or-later
// The 80 x 30 text grid on the picture: the cursor, the printing rules of
// the PC's text output, and the free and formatted number formats.
#include <cmath>
#include <cstddef>
#include <string>

#include "services/font.h"
#include "services/host.h"
#include "services/machine_host.h"
#include "services/machine_probe.h"
#include "services/pixel_rows.h"
#include "services/rounding.h"
#include "services/run_time_error.h"
#include "services/text_cursor.h"
#include "services/unit_reset.h"

namespace {

constexpr int16_t kWaitingColumn = kTextColumns + 1;  // behind a full row
constexpr int kTabStep = 8;                           // tab columns are 8k + 1
constexpr int kWindowPixelRows = kTextWindowRows * kGlyphHeight;
constexpr int16_t kBeepHz = 800;
constexpr float kBeepTicks = 4.0f;

TextCursor cursor{1, 1};

// Rows 1..29 move up by one text row, drawings in that band with them;
// row 29 becomes blank and row 30 stays as it is.
void ScrollTextWindow() {
    MovePixelRows(0, kGlyphHeight, kWindowPixelRows - kGlyphHeight);
    FillPixelRows(kWindowPixelRows - kGlyphHeight, kWindowPixelRows, 0);
}

// From row 29, and from row 30 outside the window, a line end scrolls the
// window and stays in row 29.
void LineEnd() {
    if (cursor.row >= kTextWindowRows) {
        ScrollTextWindow();
        cursor.row = kTextWindowRows;
    } else {
        ++cursor.row;
    }
    cursor.column = 1;
    // A long page is printed without a poll of the keyboard.
    HostKeepAlive();
}

// The glyph fills the whole cell: text colour on attribute 0, whatever the
// cell held before.
void DrawCell(uint8_t code) {
    const uint8_t* rows = GlyphRows(code);
    const int left = (cursor.column - 1) * kGlyphWidth;
    const int top = (cursor.row - 1) * kGlyphHeight;
    for (int r = 0; r < kGlyphHeight; ++r) {
        uint8_t run[kGlyphWidth];
        for (int c = 0; c < kGlyphWidth; ++c) run[c] = (rows[r] & (0x80 >> c)) ? kTextAttribute : 0;
        SetPixelRun(left, top + r, run, kGlyphWidth);
    }
}

void PutGlyph(uint8_t code) {
    if (cursor.column == kWaitingColumn) LineEnd();
    DrawCell(code);
    ++cursor.column;
}

void WriteByte(uint8_t byte) {
    switch (byte) {
        case 7:
            PlayTone(kBeepHz, kBeepTicks);
            break;
        case 8:  // one column back, blanking that cell; nothing in column 1
            if (cursor.column > 1) {
                --cursor.column;
                DrawCell(' ');
            }
            break;
        case 9:
            do PutGlyph(' ');
            while ((cursor.column - 1) % kTabStep != 0);
            break;
        case 10:
        case 13:
            LineEnd();
            break;
        case 11:
            cursor = {1, 1};
            break;
        case 12:  // clears the text window; row 30 stays
            FillPixelRows(0, kWindowPixelRows, 0);
            cursor = {1, 1};
            break;
        case 28:  // the four cursor moves stop at the edges of the window
            if (cursor.column < kTextColumns) ++cursor.column;
            break;
        case 29:
            if (cursor.column > 1) --cursor.column;
            break;
        case 30:
            if (cursor.row > 1) --cursor.row;
            break;
        case 31:
            if (cursor.row < kTextWindowRows) ++cursor.row;
            break;
        default:
            PutGlyph(byte);
            break;
    }
}

void WriteBytes(std::string_view text) {
    for (const char byte : text) WriteByte(static_cast<uint8_t>(byte));
}

// A text that does not fit into the rest of the row starts on the next one,
// unless it starts a row anyway.
void FitCheck(size_t length) {
    if (cursor.column != 1 && length > static_cast<size_t>(kWaitingColumn - cursor.column)) LineEnd();
}

std::string Doubled(const std::string& digits) {
    std::string result(digits.size(), '0');
    int carry = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        const int value = (digits[i] - '0') * 2 + carry;
        result[i] = static_cast<char>('0' + value % 10);
        carry = value / 10;
    }
    return carry ? "1" + result : result;
}

// The decimal digits of a whole, finite, non-negative double, exactly, also
// beyond the 64-bit range (a float reaches 3.4e38).
std::string WholeDigits(double magnitude) {
    if (magnitude < 9223372036854775808.0) return std::to_string(static_cast<int64_t>(magnitude));
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
    constexpr int kMantissaBits = 53;
    std::string digits = std::to_string(static_cast<uint64_t>(std::ldexp(fraction, kMantissaBits)));
    for (int i = kMantissaBits; i < exponent; ++i) digits = Doubled(digits);
    return digits;
}

// The number goes right-aligned into the format's one field of "#"; a number
// too wide for it is written whole behind a "%".
void WriteFormatted(std::string_view format, const std::string& number) {
    const size_t fieldStart = format.find('#');
    if (fieldStart == std::string_view::npos) RaiseRunTimeError(kErrorIllegalFunctionCall);
    size_t fieldEnd = format.find_first_not_of('#', fieldStart);
    if (fieldEnd == std::string_view::npos) fieldEnd = format.size();
    const size_t width = fieldEnd - fieldStart;

    WriteBytes(format.substr(0, fieldStart));
    if (number.size() > width) {
        WriteByte('%');
        WriteBytes(number);
    } else {
        WriteBytes(std::string(width - number.size(), ' ') + number);
    }
    WriteBytes(format.substr(fieldEnd));
}

}  // namespace

void HomeTextCursor() { cursor = {1, 1}; }

void MoveCursor(int16_t row, int16_t column) {
    if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns)
        RaiseRunTimeError(kErrorIllegalFunctionCall);
    cursor = {row, column};
}

void PrintText(std::string_view text, bool endLine) {
    FitCheck(text.size());
    WriteBytes(text);
    if (endLine) LineEnd();
}

std::string FreeFormatNumber(int32_t number) {
    const int64_t wide = number;  // -2147483648 has no positive int32_t
    std::string text(1, wide < 0 ? '-' : ' ');
    text += std::to_string(wide < 0 ? -wide : wide);
    text += ' ';
    return text;
}

void PrintNumber(int32_t number) { PrintText(FreeFormatNumber(number), false); }

void PrintFormatted(std::string_view format, float value) {
    // Half away from zero, decided on the float's exact value, which the
    // double holds unchanged.
    const double whole = RoundHalfAway(static_cast<double>(value));
    if (!std::isfinite(whole)) RaiseRunTimeError(kErrorIllegalFunctionCall);
    // -0.4 rounds to -0 and shows as 0.
    const std::string digits = WholeDigits(std::fabs(whole));
    WriteFormatted(format, (whole < 0 ? "-" : "") + digits);
}

void PrintFormatted(std::string_view format, int32_t value) { WriteFormatted(format, std::to_string(value)); }

TextCursor CursorPosition() { return cursor; }

void ResetTextUnit() { cursor = {1, 1}; }
