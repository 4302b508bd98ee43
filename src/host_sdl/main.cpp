// SPDX-License-Identifier: GPL-2.0-or-later
// The game's entry: the command line is the desktop host's business; the
// game itself starts with the title menu, for the rest of the program's
// life, and never sees the options. A replay to play is read before
// anything opens: a bad one ends the program as a bad command line does.
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "game/game.h"
#include "host_sdl/command_line.h"
#include "host_sdl/host_options.h"
#include "host_sdl/replay_files.h"
#include "host_sdl/sdl_desktop.h"
#include "host_sdl/sdl_process.h"
#include "host_sdl/sdl_replay.h"
#include "services/machine.h"
#include "services/run_time_error.h"
#include "shell/error_trap.h"
#include "shell/title_menu.h"

namespace {

// The recorded game in the title's colours and on its screen, as it was
// played and as the page plays it, then the program ends; its tally waits
// for Esc as any game's does.
[[noreturn]] void PlayReplay(int16_t difficulty) {
    constexpr int32_t kDarkRed = 20;
    constexpr int32_t kWhite = 0x3F3F3F;
    SetGraphicsMode();
    try {
        SetPaletteColour(15, kDarkRed);
        SetPaletteColour(0, kWhite);
        DrawTitleScreen();
        PlayGame(difficulty);
        EndProgram(0);
    } catch (const RunTimeError& error) {
        FatalErrorTrap(error);
    } catch (const std::bad_alloc&) {
        FatalErrorTrap(kErrorOutOfMemory);
    }
}

}  // namespace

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
    int16_t replayDifficulty = 0;
    if (!parsed.options.playFile.empty()) {
        ReplayReadResult read = ReadReplayFile(parsed.options.playFile);
        if (!read.ok) {
            std::fprintf(stderr, "zirk: %s\n", read.error.c_str());
            return kBadUsageStatus;
        }
        replayDifficulty = read.replay.difficulty;
        SdlReplayLoad(std::move(read.replay), parsed.options.speed);
    }
    DesktopHostOptions() = parsed.options;
    // Faster than the real pace, the tones would not keep up: silent, as
    // --mute asks it, so that the settings' sound on does not undo it.
    if (parsed.options.speed > 1) DesktopHostOptions().muteAsked = DesktopHostOptions().mute = true;
    // The settings fill in what the command line left open, for this run.
    StartDesktop(parsed.options.settingsPath);
    InstallSignalHandlers();
    if (SdlReplayPlaying()) PlayReplay(replayDifficulty);
    TitleMenu();
}
