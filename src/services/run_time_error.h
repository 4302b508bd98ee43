// SPDX-License-Identifier: GPL-2.0-or-later
// A run-time error: thrown where it arises, caught once by the program's
// error trap, which shows nothing but the number on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

struct RunTimeError {
    int16_t number;
    // For an error of a file: what the file is to the user ("page
    // hilfe.dat", may be empty), the path that was tried and why it failed
    // (the system's error text or a plain statement); empty otherwise. Kept
    // for the line outside the window, never shown on the screen.
    std::string subject;
    std::string path;
    std::string reason;
};

// Error numbers the machine and the program raise.
constexpr int16_t kErrorIllegalFunctionCall = 5;
constexpr int16_t kErrorOutOfMemory = 7;
constexpr int16_t kErrorDivisionByZero = 11;
constexpr int16_t kErrorBadFileNumber = 52;
constexpr int16_t kErrorFileNotFound = 53;
constexpr int16_t kErrorDeviceIo = 57;
constexpr int16_t kErrorInputPastEnd = 62;
constexpr int16_t kErrorPermissionDenied = 70;
constexpr int16_t kErrorPathAccess = 75;

[[noreturn]] inline void RaiseRunTimeError(int16_t number) { throw RunTimeError{number, {}, {}, {}}; }
[[noreturn]] inline void RaiseRunTimeError(int16_t number, std::string subject, std::string path,
                                           std::string reason) {
    throw RunTimeError{number, std::move(subject), std::move(path), std::move(reason)};
}
