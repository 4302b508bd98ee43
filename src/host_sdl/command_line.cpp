// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "host_common/printable_text.h"
#include "host_sdl/platform.h"
#include "host_sdl/user_environment.h"

#ifndef ZIRK_VERSION
#error "ZIRK_VERSION (the project's version) must be defined by the build"
#endif

namespace {

// Turns argv into host options, or into text to print and a status to end with. One table,
// kOptions, feeds getopt_long's short and long forms and the option list of the help, so they stay
// in step. DecodeCommandLine first turns the whole argument vector into table rows with their
// values; only then does ParseCommandLine apply them in order to an Asked, stopping at the first
// that ends the run. Checks that involve several options, and the choice of the settings path,
// come after that loop.
constexpr char kProgramName[] = "zirk";

// The order matters twice: the help lists the rows as they stand, and a row without a letter takes
// its getopt value from its index. Rows may share an id, as --window and --no-fullscreen do: they
// act alike, while messages still name the row itself. A new id also needs a case in ApplyOption.
constexpr std::array kOptions = {
    CommandLineOption{CommandLineOptionId::Help, "help", 'h', nullptr, "show this help and exit"},
    CommandLineOption{CommandLineOptionId::Version, "version", 'v', nullptr,
                      "show the version and the platform and exit"},
    CommandLineOption{CommandLineOptionId::Fullscreen, "fullscreen", '\0', nullptr, "start in full screen"},
    CommandLineOption{CommandLineOptionId::Window, "window", '\0', nullptr, "start in a window"},
    CommandLineOption{CommandLineOptionId::Window, "no-fullscreen", '\0', nullptr, "the same as --window"},
    CommandLineOption{CommandLineOptionId::Scale, "scale", '\0', "N",
                      "open the window at N x 640 x 480, N from 1 to 8"},
    CommandLineOption{CommandLineOptionId::IntegerScale, "integer-scale", '\0', nullptr,
                      "show the picture at whole multiples, in black bars"},
    CommandLineOption{CommandLineOptionId::NoIntegerScale, "no-integer-scale", '\0', nullptr,
                      "fill the window, whatever the settings say"},
    CommandLineOption{CommandLineOptionId::Mute, "mute", '\0', nullptr, "start with the sound off"},
    CommandLineOption{CommandLineOptionId::NoMute, "no-mute", '\0', nullptr,
                      "start with the sound on, whatever the settings say"},
    CommandLineOption{CommandLineOptionId::NoMute, "sound", '\0', nullptr, "the same as --no-mute"},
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

// One above the largest unsigned char, so that no letter can equal a long-only option's value.
constexpr int kFirstLongOnlyValue = 256;

// getopt_long's value for an option: its letter, or a number beyond every
// letter for a long-only option.
int OptionValue(size_t index) {
    // -h and --help both give 104, so one row answers to both forms; --fullscreen, at index 2,
    // gives 256 + 2 = 258.
    const char letter = kOptions[index].shortName;
    return letter != '\0' ? static_cast<unsigned char>(letter)
                          : kFirstLongOnlyValue + static_cast<int>(index);
}

// The inverse of OptionValue, by plain search. The first match wins, so no two rows may share a
// letter. nullptr for a value no row has, such as an unknown letter left in optopt.
const CommandLineOption* OptionOfValue(int value) {
    for (size_t i = 0; i < kOptions.size(); ++i) {
        if (OptionValue(i) == value) return &kOptions[i];
    }
    return nullptr;
}

// Gives ":hv" for the present table; a letter would be followed by ':' if its option took a value.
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
        // The null flag pointer makes getopt_long return the last field instead of storing it, and
        // OptionOfValue looks that up. The names are borrowed from kOptions, which lasts as long
        // as the program.
        table.push_back({kOptions[i].longName,
                         kOptions[i].argument != nullptr ? required_argument : no_argument, nullptr,
                         OptionValue(i)});
    }
    // getopt_long is given no count: this zeroed row is where it stops reading.
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

// The result's options stay at their defaults, since with exitNow set the caller prints and ends
// instead of using them.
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
// The text came from the command line: its control bytes are shown as '?'.
std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted += PrintableText(text);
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
        // Checked after each digit, so value never passes 8 * 10 + 9 = 89 and cannot overflow,
        // however long the text. "12" gives 1, then 12, and is refused; "08" gives 0, then 8, and
        // passes.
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
            // The whole text is compared, so "4x" and "04" are refused and speed[0] below is the
            // only digit.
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
        // ApplyOption passes only the four replay ids; another would change nothing and count as
        // accepted.
        default:
            break;
    }
    return "";
}

}  // namespace

std::span<const CommandLineOption> CommandLineOptions() { return kOptions; }

std::string UsageText() {
    std::string text = std::string("Usage: ") + kProgramName +
                       " [OPTION]...\n"
                       "Play ZIRK 1.0, the maze game, in a window or in full screen.\n\n";
    std::vector<std::string> names;
    size_t helpColumn = 0;
    for (const CommandLineOption& option : kOptions) {
        // Six spaces stand in for "  -h, ", so that the long names line up.
        std::string name = option.shortName != '\0' ? std::string("  -") + option.shortName + ", " : "      ";
        name += std::string("--") + option.longName;
        if (option.argument != nullptr) name += std::string("=") + option.argument;
        // The longest name now is --print-config-path, 25 characters with its indent, which puts
        // the help texts after column 27.
        helpColumn = std::max(helpColumn, name.size() + 2);
        names.push_back(name);
    }
    // Every option's text in one column, two spaces right of the longest name.
    for (size_t i = 0; i < kOptions.size(); ++i) {
        // This only ever pads: helpColumn is at least two more than the length of each name.
        names[i].resize(helpColumn, ' ');
        text += names[i] + kOptions[i].help + "\n";
    }
    text +=
        "\nKeys: Enter starts a game, F1 shows the help page, F2 the maker page,\n"
        "Esc ends the program (in a maze: abandons the game), the cursor keys steer.\n"
        "Alt+Enter switches between window and full screen, Ctrl+F8 turns the sound\n"
        "off and on, Ctrl+F7 switches whole multiples only, Ctrl+F5 saves a\n"
        "screenshot. A game controller plays too.\n\n"
        "See zirk(6) for the files, the environment and the exit status.\n";
    return text;
}

std::string VersionText(std::string_view platform) {
    return std::string(kProgramName) + " " + ZIRK_VERSION + "\n" + std::string(platform) +
           "\n"
           "License GPL-2.0-or-later: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>\n";
}

// Works through getopt's globals (optind, optopt, optarg), so two calls must not overlap, and
// glibc may reorder argv to bring the operands behind the options. On false, options may hold what
// was decoded before the bad one, and operands is empty.
bool DecodeCommandLine(int argc, char** argv, std::vector<DecodedOption>& options,
                       std::vector<std::string>& operands, std::string& complaint) {
    const std::string shortOptions = ShortOptionString();
    const std::vector<option> longOptions = LongOptionTable();
    options.clear();
    operands.clear();
    // Messages are made here, not by getopt, so that they can be tested; 0
    // makes glibc start afresh on this argument vector.
    opterr = 0;
    optind = 0;
    for (;;) {
        // A unique beginning of a long name is accepted too: "--full" comes back as 258, just as
        // --fullscreen does.
        const int value = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
        if (value == -1) break;
        if (value == ':') {
            const CommandLineOption* option = OptionOfValue(optopt);
            // A value can only be missing at the end of argv, so the option is the argument just
            // before optind, and its first two characters tell the long form from a letter.
            const bool longForm = option != nullptr && std::strncmp(argv[optind - 1], "--", 2) == 0;
            if (longForm) {
                complaint =
                    "option " + Quoted(std::string("--") + option->longName) + " requires an argument";
            } else {
                complaint = "option requires an argument -- " + Quoted(std::string(1, char(optopt)));
            }
            return false;
        }
        if (value == '?') {
            // optopt is 0 for an unknown long option (getopt has then moved
            // past it), a known option's value for one given a value it does
            // not take, and the letter of an unknown short option.
            if (optopt == 0) {
                // Shown as typed, with any "=value" part, because there is no table row to take a
                // name from.
                complaint = "unrecognized option " + Quoted(argv[optind - 1]);
            } else if (const CommandLineOption* option = OptionOfValue(optopt)) {
                complaint =
                    "option " + Quoted(std::string("--") + option->longName) + " doesn't allow an argument";
            } else {
                complaint = "invalid option -- " + Quoted(std::string(1, char(optopt)));
            }
            return false;
        }
        const CommandLineOption* option = OptionOfValue(value);
        if (option == nullptr) {
            complaint = "unexpected answer from getopt_long";
            return false;
        }
        // optarg is null for an option that takes no value. "--config=" also stores "", and it is
        // left to ApplyOption to refuse it.
        options.push_back(DecodedOption{option, optarg != nullptr ? optarg : ""});
    }
    // After the -1, optind is the first operand. What follows a bare "--" lands here too, even if
    // it begins with a dash.
    for (int i = optind; i < argc; ++i) operands.emplace_back(argv[i]);
    return true;
}

namespace {

// What the options asked for so far.
struct Asked {
    HostOptions options;
    // Stays empty without --config; ParseCommandLine then takes the platform's path.
    std::string settingsPath;
    // Only noted while options are applied, so that a --config after --print-config-path still
    // counts.
    bool printSettingsPath = false;
};

// Applies one option; a result when the run ends here.
std::optional<CommandLineResult> ApplyOption(const DecodedOption& decoded, const CommandLineContext& context,
                                             Asked& asked) {
    const std::string& value = decoded.value;
    HostOptions& options = asked.options;
    // There is no default: an id without a case would be accepted and do nothing. A later option
    // overwrites an earlier one, so "--mute --no-mute" leaves mute false.
    switch (decoded.option->id) {
        case CommandLineOptionId::Help:
            return EndWith(0, UsageText(), "");
        case CommandLineOptionId::Version:
            return EndWith(0, VersionText(context.platform), "");
        case CommandLineOptionId::Fullscreen:
            options.windowMode = WindowMode::Fullscreen;
            break;
        case CommandLineOptionId::Window:
            options.windowMode = WindowMode::Window;
            break;
        case CommandLineOptionId::Scale:
            options.scale = ParseScale(value.c_str());
            // In HostOptions a scale of 0 means the host's own choice of size, so a failed parse
            // must end here rather than pass for that.
            if (options.scale == 0)
                return BadUsage("invalid scale " + Quoted(value) + " (a whole number from 1 to 8)");
            break;
        case CommandLineOptionId::IntegerScale:
        case CommandLineOptionId::NoIntegerScale:
            // integerScaleAsked records that the command line decided at all, integerScale the
            // value. --no-integer-scale stores false in the optional, which is not the same as
            // leaving it unset.
            options.integerScaleAsked = decoded.option->id == CommandLineOptionId::IntegerScale;
            options.integerScale = *options.integerScaleAsked;
            break;
        case CommandLineOptionId::Mute:
        case CommandLineOptionId::NoMute:
            options.muteAsked = decoded.option->id == CommandLineOptionId::Mute;
            options.mute = *options.muteAsked;
            break;
        case CommandLineOptionId::DataDir: {
            if (value.empty()) return BadUsage("invalid data directory '' (an empty name)");
            // Without a directoryProblem function the directory is taken unchecked.
            const std::string problem =
                context.directoryProblem != nullptr ? context.directoryProblem(value) : "";
            if (!problem.empty())
                return BadUsage("invalid data directory " + Quoted(value) + " (" + problem + ")");
            options.dataDir = value;
            break;
        }
        case CommandLineOptionId::Config: {
            if (value.empty()) return BadUsage("invalid settings file '' (an empty name)");
            // Absolute, so that --print-config-path names the file itself.
            // The names are UTF-8 on every system, the path's own form not.
            std::filesystem::path path(std::u8string(value.begin(), value.end()));
            if (!PlatformAbsolutePath(value)) {
                // Joined to an empty or relative working directory, the path would still be
                // relative, so the run ends instead.
                if (!PlatformAbsolutePath(context.workingDirectory))
                    return BadUsage("invalid settings file " + Quoted(value) + " (no working directory)");
                const std::string& working = context.workingDirectory;
                path = std::filesystem::path(std::u8string(working.begin(), working.end())) / path;
            }
            // This works on the text alone: the file need not exist and symbolic links are not
            // followed. "../z.cfg" from "/home/u" becomes "/home/z.cfg".
            const std::u8string normal = path.lexically_normal().u8string();
            asked.settingsPath.assign(normal.begin(), normal.end());
            break;
        }
        case CommandLineOptionId::PrintConfigPath:
            asked.printSettingsPath = true;
            break;
        case CommandLineOptionId::Play:
        case CommandLineOptionId::Speed:
        case CommandLineOptionId::RecordDir:
        case CommandLineOptionId::NoRecord:
            // The complaint comes back bare; BadUsage adds the program's name and the hint.
            if (const std::string complaint = ApplyReplayOption(decoded.option->id, value.c_str(), options);
                !complaint.empty()) {
                return BadUsage(complaint);
            }
            break;
    }
    return std::nullopt;
}

}  // namespace

CommandLineResult ParseCommandLine(int argc, char** argv, const CommandLineContext& context) {
    std::vector<DecodedOption> decoded;
    std::vector<std::string> operands;
    std::string complaint;
    // The whole line must decode before any option acts, so "--help --bogus" is a bad command
    // line, not a help page.
    if (!DecodeCommandLine(argc, argv, decoded, operands, complaint)) return BadUsage(complaint);
    Asked asked;
    for (const DecodedOption& option : decoded) {
        // The first option to end the run wins: "--help --scale=9" prints the help, "--scale=9
        // --help" complains of the scale.
        if (std::optional<CommandLineResult> end = ApplyOption(option, context, asked)) return *end;
    }
    // Left until after the loop, so --help with a stray operand still prints the help.
    if (!operands.empty()) return BadUsage("extra operand " + Quoted(operands.front()));
    // Needs all options applied, since --speed may come before --play. 1 is the default, so
    // --speed=1 passes without --play.
    if (asked.options.speed != 1 && asked.options.playFile.empty()) {
        return BadUsage("option '--speed' needs '--play'");
    }
    CommandLineResult result;
    result.options = asked.options;
    // This may be "", which ends the run only when the path was to be printed.
    result.options.settingsPath =
        !asked.settingsPath.empty() ? asked.settingsPath : PlatformSettingsPath(context.environment);
    if (asked.printSettingsPath) {
        // Status 1 rather than kBadUsageStatus: the command line was well formed, but there is no
        // path to show.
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

CommandLineContext ProcessCommandLineContext() {
    CommandLineContext context;
    context.platform = PlatformName();
    context.environment = UserEnvironmentOfProcess();
    std::error_code error;
    // The error_code form does not throw for a failed lookup. workingDirectory then stays empty,
    // and ApplyOption refuses a relative --config.
    const std::filesystem::path working = std::filesystem::current_path(error);
    if (!error) {
        const std::u8string name = working.u8string();
        context.workingDirectory.assign(name.begin(), name.end());
    }
    context.directoryProblem = PlatformDirectoryProblem;
    return context;
}
