// SPDX-License-Identifier: GPL-2.0-or-later
// The game's entry: the title menu, for the rest of the program's life.
#include "host_sdl/sdl_process.h"
#include "shell/title_menu.h"

int main() {
    OpenMissingStandardDescriptors();
    InstallSignalHandlers();
    TitleMenu();
}
