// SPDX-License-Identifier: GPL-2.0-or-later
// The program's one error handler.
#include "shell/error_trap.h"

#include <string>

#include "services/cp437.h"
#include "services/host.h"
#include "services/machine.h"

namespace {

constexpr char kMessageStart[] = "Fehler mit Fehlernummer = ";
constexpr char kMessageEnd[] = " bei der Durchf\x81hrung von ZIRK 1.0!";

// For an error of a file: "zirk: page hilfe.dat (PATH): REASON"; "" for any
// other error.
std::string FileErrorLine(const RunTimeError& error) {
    if (error.reason.empty()) return "";
    const std::string what = error.subject.empty() ? error.path : error.subject + " (" + error.path + ")";
    return "zirk: " + what + ": " + error.reason;
}

}  // namespace

void FatalErrorTrap(int16_t errorNumber) { FatalErrorTrap(RunTimeError{errorNumber, {}, {}, {}}); }

void FatalErrorTrap(const RunTimeError& error) {
    const int16_t errorNumber = error.number;
    PlayTone(800, 2);
    PrintText(kMessageStart, false);
    PrintNumber(errorNumber);
    PrintText(kMessageEnd, false);

    // Giving the display back takes the message off the screen at once, so
    // it is written outside the window too.
    HostReportLine(Cp437ToUtf8(kMessageStart + FreeFormatNumber(errorNumber) + kMessageEnd));
    // The screen shows only the number; what failed is said here, as the
    // system names it.
    const std::string fileLine = FileErrorLine(error);
    if (!fileLine.empty()) HostReportLine(fileLine);

    // A failure must not look like success to whoever started the program.
    EndProgram(1);
}
