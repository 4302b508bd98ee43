// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop program's command line: one table of options, from which the
// parser (getopt_long) and the --help text are both made. Parsing has no
// side effects beyond reading the file system for --data-dir and the
// environment for the settings file's place: it answers with the options,
// or with what to print and the status to end with.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host_sdl/host_options.h"

enum class CommandLineOptionId {
    Help,
    Version,
    Fullscreen,
    Window,
    Scale,
    IntegerScale,
    Mute,
    DataDir,
    Config,
    PrintConfigPath,
    Play,
    Speed,
    RecordDir,
    NoRecord,
};

struct CommandLineOption {
    CommandLineOptionId id;
    const char* longName;  // without the leading "--"
    char shortName;        // '\0': long form only
    const char* argument;  // the value's name in the help ("N", "DIR"), nullptr: no value
    const char* help;      // one line, lower case, no full stop
};

// Every option, in the order --help and the manual list them.
std::span<const CommandLineOption> CommandLineOptions();

// The status of a run ended by a bad command line, as GNU programs use it.
inline constexpr int kBadUsageStatus = 2;

struct CommandLineResult {
    // False: start the game with options. True: print outText to stdout and
    // errText to stderr, then end with exitStatus.
    bool exitNow = false;
    int exitStatus = 0;
    std::string outText;
    std::string errText;
    HostOptions options;
};

// argv[0] is not used for the program's name in messages: that is always
// "zirk". platform is what --version prints on its second line.
CommandLineResult ParseCommandLine(int argc, char** argv, std::string_view platform);

// The operating system and the machine, as uname(2) names them ("Linux
// x86_64").
std::string PlatformName();

std::string UsageText();
std::string VersionText(std::string_view platform);
