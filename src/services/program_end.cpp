// SPDX-License-Identifier: GPL-2.0-or-later
// The program's only way out.
#include "services/host.h"
#include "services/machine.h"

void EndProgram(int exitStatus) {
    SoundStop();
    // Open page files are closed with the process; the host gives the
    // display back.
    HostEnd(exitStatus);
}
