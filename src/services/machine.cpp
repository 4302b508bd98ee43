// SPDX-License-Identifier: GPL-2.0-or-later
#include "services/machine_host.h"
#include "services/unit_reset.h"

namespace {

// A 6-bit level as the 8-bit level a modern display wants, to the nearest.
constexpr uint32_t ColourLevel8(uint8_t level6) { return (uint32_t(level6) * 255 + 31) / 63; }

}  // namespace

uint32_t PaletteEntryRgb(PaletteEntry entry) {
    return ColourLevel8(entry.red) << 16 | ColourLevel8(entry.green) << 8 | ColourLevel8(entry.blue);
}

void ResetMachine() {
    ResetScreenUnit();
    ResetTextUnit();
    ResetKeyboardUnit();
    ResetDrawUnit();
    ResetSoundUnit();
    ResetRandomUnit();
}
