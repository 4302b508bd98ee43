// SPDX-License-Identifier: GPL-2.0-or-later
// The game's entry: the command line is the desktop host's business; the
// game itself starts with the title menu, for the rest of the program's
// life, and never sees the options.
#include <cstdio>

#include "host_sdl/command_line.h"
#include "host_sdl/host_options.h"
#include "host_sdl/sdl_desktop.h"
#include "host_sdl/sdl_process.h"
#include "shell/title_menu.h"

int main(int argc, char** argv) {
    // Before anything opens a file: a closed standard descriptor would be
    // taken by the first file or socket opened.
    OpenMissingStandardDescriptors();
    const CommandLineResult parsed = ParseCommandLine(argc, argv, ProcessCommandLineContext());
    if (parsed.exitNow) {
        std::fputs(parsed.outText.c_str(), stdout);
        std::fputs(parsed.errText.c_str(), stderr);
        // A --help or --version piped into a closed or full stream is a
        // failure, not a success.
        if (std::fflush(stdout) != 0 && parsed.exitStatus == 0) return 1;
        return parsed.exitStatus;
    }
    DesktopHostOptions() = parsed.options;
    // The settings fill in what the command line left open, for this run.
    StartDesktop(parsed.options.settingsPath);
    InstallSignalHandlers();
    TitleMenu();
}
