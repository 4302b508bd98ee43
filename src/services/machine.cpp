// SPDX-License-Identifier: GPL-2.0-or-later
#include "services/machine.h"

#include "services/unit_reset.h"

void ResetMachine() {
    ResetScreenUnit();
    ResetTextUnit();
    ResetKeyboardUnit();
    ResetDrawUnit();
    ResetSoundUnit();
    ResetRandomUnit();
}
