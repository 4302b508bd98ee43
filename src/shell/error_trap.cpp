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

}  // namespace

void FatalErrorTrap(int16_t errorNumber) {
    PlayTone(800, 2);
    PrintText(kMessageStart, false);
    PrintNumber(errorNumber);
    PrintText(kMessageEnd, false);

    // Giving the display back takes the message off the screen at once, so
    // it is written outside the window too.
    HostReportLine(Cp437ToUtf8(kMessageStart + FreeFormatNumber(errorNumber) + kMessageEnd));

    // A failure must not look like success to whoever started the program.
    EndProgram(1);
}
