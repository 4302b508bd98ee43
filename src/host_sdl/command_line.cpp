// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/command_line.h"

#include <getopt.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host_sdl/settings_file.h"

#ifndef ZIRK_VERSION
#error "ZIRK_VERSION (the project's version) must be defined by the build"
#endif

namespace {

constexpr char kProgramName[] = "zirk";

constexpr std::array kOptions = {
    CommandLineOption{CommandLineOptionId::Help, "help", 'h', nullptr, "show this help and exit"},
    CommandLineOption{CommandLineOptionId::Version, "version", 'v', nullptr,
                      "show the version and the platform and exit"},
    CommandLineOption{CommandLineOptionId::Fullscreen, "fullscreen", '\0', nullptr, "start in full screen"},
    CommandLineOption{CommandLineOptionId::Window, "window", '\0', nullptr, "start in a window"},
    CommandLineOption{CommandLineOptionId::Scale, "scale", '\0', "N",
                      "open the window at N x 640 x 480, N from 1 to 8"},
    CommandLineOption{CommandLineOptionId::IntegerScale, "integer-scale", '\0', nullptr,
                      "show the picture at whole multiples, in black bars"},
    CommandLineOption{CommandLineOptionId::Mute, "mute", '\0', nullptr, "start with the sound off"},
    CommandLineOption{CommandLineOptionId::DataDir, "data-dir", '\0', "DIR",
                      "look for the pages in DIR first"},
    CommandLineOption{CommandLineOptionId::Config, "config", '\0', "FILE",
                      "read and write the settings in FILE"},
    CommandLineOption{CommandLineOptionId::PrintConfigPath, "print-config-path", '\0', nullptr,
                      "show the settings file's path and exit"},
    // Replays.
    CommandLineOption{CommandLineOptionId::Play, "play", '\0', "FILE",
                      "play the game recorded in FILE, then end"},
    CommandLineOption{CommandLineOptionId::Speed, "speed", '\0', "N",
                      "with --play: N (2, 4 or 8) times faster, silent"},
    CommandLineOption{CommandLineOptionId::RecordDir, "record-dir", '\0', "DIR",
                      "keep the replays of this run's games in DIR"},
    CommandLineOption{CommandLineOptionId::NoRecord, "no-record", '\0', nullptr,
                      "keep no replays of this run's games"},
};

constexpr int kFirstLongOnlyValue = 256;

// getopt_long's value for an option: its letter, or a number beyond every
// letter for a long-only option.
int OptionValue(size_t index) {
    const char letter = kOptions[index].shortName;
    return letter != '\0' ? static_cast<unsigned char>(letter)
                          : kFirstLongOnlyValue + static_cast<int>(index);
}

const CommandLineOption* OptionOfValue(int value) {
    for (size_t i = 0; i < kOptions.size(); ++i) {
        if (OptionValue(i) == value) return &kOptions[i];
    }
    return nullptr;
}

std::string ShortOptionString() {
    // The leading ':' makes a missing value come back as ':', told apart
    // from an unknown option.
    std::string letters = ":";
    for (const CommandLineOption& option : kOptions) {
        if (option.shortName == '\0') continue;
        letters += option.shortName;
        if (option.argument != nullptr) letters += ':';
    }
    return letters;
}

std::vector<option> LongOptionTable() {
    std::vector<option> table;
    for (size_t i = 0; i < kOptions.size(); ++i) {
        table.push_back({kOptions[i].longName,
                         kOptions[i].argument != nullptr ? required_argument : no_argument, nullptr,
                         OptionValue(i)});
    }
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

CommandLineResult EndWith(int status, std::string out, std::string err) {
    CommandLineResult result;
    result.exitNow = true;
    result.exitStatus = status;
    result.outText = std::move(out);
    result.errText = std::move(err);
    return result;
}

// A bad command line: the complaint and the hint, as GNU programs put them.
CommandLineResult BadUsage(const std::string& complaint) {
    return EndWith(kBadUsageStatus, "",
                   std::string(kProgramName) + ": " + complaint + "\nTry '" + kProgramName +
                       " --help' for more information.\n");
}

// Appended piece by piece: "'" + std::string(...) makes GCC 12 at -O3 report
// a memcpy overlap that cannot happen (-Wrestrict).
std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted += text;
    quoted += '\'';
    return quoted;
}

// A whole number from 1 to 8 in plain decimal digits; 0 when the text is none.
int ParseScale(const char* text) {
    int value = 0;
    if (*text == '\0') return 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') return 0;
        value = value * 10 + (*digit - '0');
        if (value > 8) return 0;
    }
    return value;
}

// The replay options into the options: "" or what is wrong with the value.
std::string ApplyReplayOption(CommandLineOptionId id, const char* value, HostOptions& options) {
    switch (id) {
        case CommandLineOptionId::Play:
            if (value[0] == '\0') return "invalid replay file '' (an empty name)";
            options.playFile = value;
            break;
        case CommandLineOptionId::Speed: {
            const std::string_view speed = value;
            if (speed != "1" && speed != "2" && speed != "4" && speed != "8") {
                return "invalid speed " + Quoted(value) + " (2, 4 or 8)";
            }
            options.speed = speed[0] - '0';
            break;
        }
        case CommandLineOptionId::RecordDir:
            if (value[0] == '\0') return "invalid replay directory '' (an empty name)";
            options.recordDir = value;
            break;
        case CommandLineOptionId::NoRecord:
            options.noRecord = true;
            break;
        default:
            break;
    }
    return "";
}

}  // namespace

std::span<const CommandLineOption> CommandLineOptions() { return kOptions; }

std::string PlatformName() {
    utsname names{};
    if (uname(&names) != 0) return "unknown platform";
    return std::string(names.sysname) + " " + names.machine;
}

std::string UsageText() {
    std::string text = std::string("Usage: ") + kProgramName +
                       " [OPTION]...\n"
                       "Play ZIRK 1.0, the maze game, in a window or in full screen.\n\n";
    std::vector<std::string> names;
    size_t helpColumn = 0;
    for (const CommandLineOption& option : kOptions) {
        std::string name = option.shortName != '\0' ? std::string("  -") + option.shortName + ", " : "      ";
        name += std::string("--") + option.longName;
        if (option.argument != nullptr) name += std::string("=") + option.argument;
        helpColumn = std::max(helpColumn, name.size() + 2);
        names.push_back(name);
    }
    // Every option's text in one column, two spaces right of the longest name.
    for (size_t i = 0; i < kOptions.size(); ++i) {
        names[i].resize(helpColumn, ' ');
        text += names[i] + kOptions[i].help + "\n";
    }
    text +=
        "\nKeys: Enter starts a game, F1 shows the help page, F2 the maker page,\n"
        "Esc ends the program (in a maze: abandons the game), the cursor keys steer.\n"
        "Alt+Enter switches between window and full screen, Ctrl+F8 turns the sound\n"
        "off and on, Ctrl+F5 saves a screenshot. A game controller plays too.\n\n"
        "See zirk(6) for the files, the environment and the exit status.\n";
    return text;
}

std::string VersionText(std::string_view platform) {
    return std::string(kProgramName) + " " + ZIRK_VERSION + "\n" + std::string(platform) +
           "\n"
           "License GPL-2.0-or-later: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>\n";
}

CommandLineResult ParseCommandLine(int argc, char** argv, std::string_view platform) {
    const std::string shortOptions = ShortOptionString();
    const std::vector<option> longOptions = LongOptionTable();
    CommandLineResult result;
    bool printSettingsPath = false;
    std::string settingsPath;

    // Messages are made here, not by getopt, so that they can be tested; 0
    // makes glibc start afresh on this argument vector.
    opterr = 0;
    optind = 0;
    for (;;) {
        const int value = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
        if (value == -1) break;
        if (value == ':') {
            const CommandLineOption* option = OptionOfValue(optopt);
            const bool longForm = option != nullptr && std::strncmp(argv[optind - 1], "--", 2) == 0;
            if (longForm) {
                return BadUsage("option " + Quoted(std::string("--") + option->longName) +
                                " requires an argument");
            }
            return BadUsage("option requires an argument -- " + Quoted(std::string(1, char(optopt))));
        }
        if (value == '?') {
            // optopt is 0 for an unknown long option (getopt has then moved
            // past it), a known option's value for one given a value it does
            // not take, and the letter of an unknown short option.
            if (optopt == 0) return BadUsage("unrecognized option " + Quoted(argv[optind - 1]));
            if (const CommandLineOption* option = OptionOfValue(optopt)) {
                return BadUsage("option " + Quoted(std::string("--") + option->longName) +
                                " doesn't allow an argument");
            }
            return BadUsage("invalid option -- " + Quoted(std::string(1, char(optopt))));
        }
        const CommandLineOption* option = OptionOfValue(value);
        if (option == nullptr) return BadUsage("unexpected answer from getopt_long");
        switch (option->id) {
            case CommandLineOptionId::Help:
                return EndWith(0, UsageText(), "");
            case CommandLineOptionId::Version:
                return EndWith(0, VersionText(platform), "");
            case CommandLineOptionId::Fullscreen:
                result.options.windowMode = WindowMode::Fullscreen;
                break;
            case CommandLineOptionId::Window:
                result.options.windowMode = WindowMode::Window;
                break;
            case CommandLineOptionId::Scale:
                result.options.scale = ParseScale(optarg);
                if (result.options.scale == 0) {
                    return BadUsage("invalid scale " + Quoted(optarg) + " (a whole number from 1 to 8)");
                }
                break;
            case CommandLineOptionId::IntegerScale:
                result.options.integerScale = true;
                break;
            case CommandLineOptionId::Mute:
                result.options.mute = true;
                break;
            case CommandLineOptionId::DataDir: {
                struct stat status {};
                if (optarg[0] == '\0') return BadUsage("invalid data directory '' (an empty name)");
                if (stat(optarg, &status) != 0) {
                    return BadUsage("invalid data directory " + Quoted(optarg) + " (" + std::strerror(errno) +
                                    ")");
                }
                if (!S_ISDIR(status.st_mode)) {
                    return BadUsage("invalid data directory " + Quoted(optarg) + " (not a directory)");
                }
                result.options.dataDir = optarg;
                break;
            }
            case CommandLineOptionId::Config: {
                if (optarg[0] == '\0') return BadUsage("invalid settings file '' (an empty name)");
                // Absolute, so that --print-config-path names the file itself.
                std::error_code error;
                const std::filesystem::path absolute = std::filesystem::absolute(optarg, error);
                if (error) {
                    return BadUsage("invalid settings file " + Quoted(optarg) + " (" + error.message() + ")");
                }
                settingsPath = absolute.lexically_normal().string();
                break;
            }
            case CommandLineOptionId::PrintConfigPath:
                printSettingsPath = true;
                break;
            case CommandLineOptionId::Play:
            case CommandLineOptionId::Speed:
            case CommandLineOptionId::RecordDir:
            case CommandLineOptionId::NoRecord:
                if (const std::string complaint = ApplyReplayOption(option->id, optarg, result.options);
                    !complaint.empty()) {
                    return BadUsage(complaint);
                }
                break;
        }
    }
    if (optind < argc) return BadUsage("extra operand " + Quoted(argv[optind]));
    if (result.options.speed != 1 && result.options.playFile.empty()) {
        return BadUsage("option '--speed' needs '--play'");
    }
    result.options.settingsPath = !settingsPath.empty() ? settingsPath : DefaultSettingsPathFromEnvironment();
    if (printSettingsPath) {
        if (result.options.settingsPath.empty()) {
            return EndWith(1, "",
                           std::string(kProgramName) +
                               ": no place for the settings file (no home directory); "
                               "--config names one\n");
        }
        return EndWith(0, result.options.settingsPath + "\n", "");
    }
    return result;
}
