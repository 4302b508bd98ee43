// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop program's command line: one table of options, from which the
// parser (getopt_long) and the --help text are both made. Parsing has no
// side effects and reads nothing of the process: the environment, the
// working directory and the look at --data-dir's directory are handed in.
// It answers with the options, or with what to print and the status to end
// with.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host_common/config_paths.h"
#include "host_sdl/host_options.h"
#include "host_sdl/platform.h"

enum class CommandLineOptionId {
    Help,
    Version,
    Fullscreen,
    Window,
    Scale,
    IntegerScale,
    NoIntegerScale,
    Mute,
    NoMute,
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

// What the command line is read against.
struct CommandLineContext {
    std::string platform;          // what --version prints on its second line
    UserEnvironment environment;   // for the settings file's usual place
    std::string workingDirectory;  // --config's relative names start here
    // "" when path names a directory, else why it does not ("not a
    // directory", "No such file or directory").
    std::string (*directoryProblem)(const std::string& path) = nullptr;
};

// One option as getopt_long gave it.
struct DecodedOption {
    const CommandLineOption* option = nullptr;
    std::string value;  // its argument; "" for one that takes none
};

// getopt_long's answer as a list of options and the operands after them;
// false with complaint set (as GNU programs word it) for a bad one.
bool DecodeCommandLine(int argc, char** argv, std::vector<DecodedOption>& options,
                       std::vector<std::string>& operands, std::string& complaint);

// argv[0] is not used for the program's name in messages: that is always
// "zirk".
CommandLineResult ParseCommandLine(int argc, char** argv, const CommandLineContext& context);

// The context of this process: its environment and working directory, and
// stat(2) for --data-dir.
CommandLineContext ProcessCommandLineContext();

std::string UsageText();
std::string VersionText(std::string_view platform);
