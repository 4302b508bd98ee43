// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop program's command line: what each option sets, what each bad
// one prints and the status it ends with, and that --help and the manual
// list the same options.
#include "host_sdl/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// This process's stat for --data-dir, a made-up home and working directory.
CommandLineContext TestContext() {
    // The fields set below replace values that differ from machine to machine, so expected texts
    // such as "Linux x86_64" and the paths under /home/anna can be written out in full. A field
    // that is not set here keeps the process's own value.
    CommandLineContext context = ProcessCommandLineContext();
    context.platform = "Linux x86_64";
    // The second value is the base of the usual settings file: with it the tests expect
    // /home/anna/.cfg/zirk/zirk.conf, not a path worked out from the home directory in the first.
    context.environment = UserEnvironment{"/home/anna", "/home/anna/.cfg", ""};
    // A relative --config is expected to be joined to this directory: "sub/../my.conf" becomes
    // /work/here/my.conf.
    context.workingDirectory = "/work/here";
    return context;
}

// getopt_long permutes and reads the vector it is given, so each parse gets
// its own writable copy.
CommandLineResult Parse(const std::vector<std::string>& arguments,
                        const CommandLineContext& context = TestContext()) {
    // The program is named by a full path, while every expected complaint starts with plain
    // "zirk:", so a message that showed argv[0] as given would fail the tests.
    std::vector<std::string> storage = {"/usr/games/zirk"};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken only once storage has its final size. A string added after this loop
    // could move the others and leave argv pointing at freed memory.
    for (std::string& argument : storage) argv.push_back(argument.data());
    // An argv ends with a null pointer that argc does not count, which is why the call passes
    // storage.size() and not argv.size().
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(storage.size()), argv.data(), context);
}

// One accepted command line with all five values it must lead to. The loop compares every field in
// each case, so an option that also disturbs another one's value is caught.
struct GoodCase {
    std::vector<std::string> arguments;
    WindowMode windowMode;
    int scale;
    bool integerScale;
    bool mute;
    std::string dataDir;
};

TEST(CommandLine, OptionsReachTheHostOptions) {
    // Scale 0 and WindowMode::Default are what a command line without those options gives. Since
    // --scale takes 1 to 8, the 0 cannot be mistaken for a scale somebody asked for.
    const GoodCase cases[] = {
        {{}, WindowMode::Default, 0, false, false, ""},
        {{"--fullscreen"}, WindowMode::Fullscreen, 0, false, false, ""},
        {{"--window"}, WindowMode::Window, 0, false, false, ""},
        // The last of two contrary options wins, as with most programs.
        {{"--window", "--fullscreen"}, WindowMode::Fullscreen, 0, false, false, ""},
        {{"--fullscreen", "--window"}, WindowMode::Window, 0, false, false, ""},
        {{"--scale=1"}, WindowMode::Default, 1, false, false, ""},
        {{"--scale", "8"}, WindowMode::Default, 8, false, false, ""},
        {{"--scale=3", "--scale=2"}, WindowMode::Default, 2, false, false, ""},
        {{"--integer-scale"}, WindowMode::Default, 0, true, false, ""},
        {{"--mute"}, WindowMode::Default, 0, false, true, ""},
        {{"--data-dir", "/"}, WindowMode::Default, 0, false, false, "/"},
        {{"--data-dir=."}, WindowMode::Default, 0, false, false, "."},
        // Unambiguous prefixes of the long names, as getopt_long takes them.
        {{"--full", "--int", "--sc=4", "--mu"}, WindowMode::Fullscreen, 4, true, true, ""},
        {{"--fullscreen", "--scale=2", "--integer-scale", "--mute", "--data-dir=/tmp"},
         WindowMode::Fullscreen,
         2,
         true,
         true,
         "/tmp"},
        // Everything after "--" would be an operand.
        {{"--mute", "--"}, WindowMode::Default, 0, false, true, ""},
        {{"--fullscreen", "--no-fullscreen"}, WindowMode::Window, 0, false, false, ""},
        {{"--mute", "--no-mute"}, WindowMode::Default, 0, false, false, ""},
        {{"--mute", "--sound"}, WindowMode::Default, 0, false, false, ""},
        {{"--integer-scale", "--no-integer-scale"}, WindowMode::Default, 0, false, false, ""},
        {{"--no-integer-scale", "--integer-scale"}, WindowMode::Default, 0, true, false, ""},
    };
    for (const GoodCase& c : cases) {
        // The whole command line is put into the trace, because a failed comparison of, say, two
        // scales does not tell which of the cases it belongs to.
        std::string shown;
        for (const std::string& argument : c.arguments) shown += " " + argument;
        SCOPED_TRACE("zirk" + shown);
        const CommandLineResult result = Parse(c.arguments);
        // A refused command line ends the test here with its complaint, so the options of a failed
        // parse are not compared.
        ASSERT_FALSE(result.exitNow) << result.errText;
        EXPECT_EQ(c.windowMode, result.options.windowMode);
        EXPECT_EQ(c.scale, result.options.scale);
        EXPECT_EQ(c.integerScale, result.options.integerScale);
        EXPECT_EQ(c.mute, result.options.mute);
        EXPECT_EQ(c.dataDir, result.options.dataDir);
    }
}

// Only the first line of the complaint differs from case to case. The second line is the same for
// all and is added in the loop.
struct BadCase {
    std::vector<std::string> arguments;
    std::string firstLine;
};

TEST(CommandLine, BadUsageGivesTwoLinesOnStderrAndStatusTwo) {
    // The scales try both edges of 1 to 8 and the forms a lenient number parser would let through:
    // a sign, a leading blank, a fraction, no digits. 99999999999999999999 is above the largest
    // 64-bit number, 18446744073709551615, so it must be refused without wrapping round into the
    // range, and the complaint still quotes it as typed.
    const BadCase cases[] = {
        {{"--foo"}, "zirk: unrecognized option '--foo'"},
        {{"--foo=bar"}, "zirk: unrecognized option '--foo=bar'"},
        {{"--mute", "--fullscreenx"}, "zirk: unrecognized option '--fullscreenx'"},
        {{"-x"}, "zirk: invalid option -- 'x'"},
        // The first letter of a cluster, after a valid long option.
        {{"--mute", "-qh"}, "zirk: invalid option -- 'q'"},
        {{"--scale"}, "zirk: option '--scale' requires an argument"},
        {{"--data-dir"}, "zirk: option '--data-dir' requires an argument"},
        {{"--mute=yes"}, "zirk: option '--mute' doesn't allow an argument"},
        {{"--help=me"}, "zirk: option '--help' doesn't allow an argument"},
        {{"--win=1"}, "zirk: option '--window' doesn't allow an argument"},
        {{"--sound=1"}, "zirk: option '--sound' doesn't allow an argument"},
        // What the terminal is shown of the arguments cannot drive it.
        {{"--scale=\x1b[2J\x1b[31mX"}, "zirk: invalid scale '?[2J?[31mX' (a whole number from 1 to 8)"},
        {{"--data-dir=/no\x9bwhere\x07"},
         "zirk: invalid data directory '/no?where?' (No such file or directory)"},
        {{"\x1b]0;title\x07"}, "zirk: extra operand '?]0;title?'"},
        {{"--scale=0"}, "zirk: invalid scale '0' (a whole number from 1 to 8)"},
        {{"--scale=9"}, "zirk: invalid scale '9' (a whole number from 1 to 8)"},
        {{"--scale=10"}, "zirk: invalid scale '10' (a whole number from 1 to 8)"},
        {{"--scale=99999999999999999999"},
         "zirk: invalid scale '99999999999999999999' (a whole number from 1 to 8)"},
        {{"--scale=-1"}, "zirk: invalid scale '-1' (a whole number from 1 to 8)"},
        {{"--scale=+2"}, "zirk: invalid scale '+2' (a whole number from 1 to 8)"},
        {{"--scale=2.0"}, "zirk: invalid scale '2.0' (a whole number from 1 to 8)"},
        {{"--scale= 2"}, "zirk: invalid scale ' 2' (a whole number from 1 to 8)"},
        {{"--scale="}, "zirk: invalid scale '' (a whole number from 1 to 8)"},
        {{"--scale", "two"}, "zirk: invalid scale 'two' (a whole number from 1 to 8)"},
        {{"--data-dir="}, "zirk: invalid data directory '' (an empty name)"},
        {{"--data-dir=/nonexistent/zirk"},
         "zirk: invalid data directory '/nonexistent/zirk' (No such file or directory)"},
        {{"--data-dir=/dev/null"}, "zirk: invalid data directory '/dev/null' (not a directory)"},
        {{"--config"}, "zirk: option '--config' requires an argument"},
        {{"--config="}, "zirk: invalid settings file '' (an empty name)"},
        {{"--print-config-path=yes"}, "zirk: option '--print-config-path' doesn't allow an argument"},
        // A bad command line is reported before any path is printed.
        {{"--print-config-path", "--scale=0"}, "zirk: invalid scale '0' (a whole number from 1 to 8)"},
        {{"hilfe.dat"}, "zirk: extra operand 'hilfe.dat'"},
        {{"--mute", "--", "--help"}, "zirk: extra operand '--help'"},
        // The first fault is the one reported; later options are not read.
        {{"--bad", "--help"}, "zirk: unrecognized option '--bad'"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const CommandLineResult result = Parse(c.arguments);
        ASSERT_TRUE(result.exitNow);
        EXPECT_EQ(2, result.exitStatus);
        // Output and complaint are kept apart: even "--print-config-path --scale=0" may leave
        // nothing on the standard output.
        EXPECT_EQ("", result.outText);
        // The whole text is compared, not searched, so a second complaint or a line printed by
        // getopt_long into it would fail.
        EXPECT_EQ(c.firstLine + "\nTry 'zirk --help' for more information.\n", result.errText);
    }
}

TEST(CommandLine, HelpAndVersionPrintOnStdoutAndEndWithZero) {
    // The first element names its type so that the list's element type can be deduced; the other
    // braces are then converted to it. "--he" works only as long as no other long option starts
    // with the same letters.
    for (const auto& arguments : {std::vector<std::string>{"-h"}, {"--help"}, {"--mute", "--he"}}) {
        const CommandLineResult result = Parse(arguments);
        ASSERT_TRUE(result.exitNow);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(UsageText(), result.outText);
        EXPECT_EQ("", result.errText);
    }
    for (const auto& arguments : {std::vector<std::string>{"-v"}, {"--version"}, {"--vers"}}) {
        const CommandLineResult result = Parse(arguments);
        ASSERT_TRUE(result.exitNow);
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.errText);
        // ZIRK_VERSION is a string literal that the compiler joins to its neighbours. Only the
        // text before the first "Lic" is compared, so the wording of the licence part can change
        // without touching this test, apart from the licence's name looked for below.
        EXPECT_EQ("zirk " ZIRK_VERSION "\nLinux x86_64\n",
                  result.outText.substr(0, result.outText.find("Lic")));
        EXPECT_NE(std::string::npos, result.outText.find("GPL-2.0-or-later"));
    }
    // Whichever comes first of the two decides.
    EXPECT_EQ(UsageText(), Parse({"--help", "--version"}).outText);
}

TEST(CommandLine, HelpFitsEightyColumnsWithEveryOptionsTextInOneColumn) {
    std::istringstream help(UsageText());
    std::set<size_t> textColumns;
    std::string line;
    while (std::getline(help, line)) {
        // The longest line allowed is 79 characters, as getline has already taken off the newline.
        EXPECT_LT(line.size(), 80u) << line;
        // rfind with position 0 asks whether the line starts with the text. Lines that start
        // neither like "  -h, --help" nor like "      --mute" are prose or the continuation of an
        // option's text and have no column to check.
        if (line.rfind("  -", 0) != 0 && line.rfind("      --", 0) != 0) continue;
        // The names end at the first two spaces after the long name's start.
        const size_t gap = line.find("  ", line.find("--"));
        // An option whose names run into its text with a single space has no gap. Going on with
        // npos would put npos into the set as if it were a column.
        ASSERT_NE(gap, std::string::npos) << line;
        // In "  -h, --help   text" the long name starts at 6, the gap at 12 and the text at 15, so
        // 15 is noted. Starting the search at the long name keeps the indent from being taken for
        // the gap.
        textColumns.insert(line.find_first_not_of(' ', gap));
    }
    // A set keeps equal columns once, so a size of 1 means that all the options agree; 0 would
    // mean that no option line was recognised.
    EXPECT_EQ(textColumns.size(), 1u) << "the options' texts start in " << textColumns.size() << " columns";
}

TEST(CommandLine, SettingsFileIsConfigsOrTheUsualOneAndPrintConfigPathNamesIt) {
    struct PathCase {
        std::vector<std::string> arguments;
        std::string path;
    };
    const PathCase cases[] = {
        {{}, "/home/anna/.cfg/zirk/zirk.conf"},
        {{"--config=/etc/zirk.conf"}, "/etc/zirk.conf"},
        // Made absolute and plain, so that the path shown is the file's.
        {{"--config", "sub/../my.conf"}, "/work/here/my.conf"},
        {{"--conf=/a//b/./c.conf"}, "/a/b/c.conf"},
        {{"--config=/one", "--config=/two"}, "/two"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        const CommandLineResult result = Parse(c.arguments);
        ASSERT_FALSE(result.exitNow) << result.errText;
        EXPECT_EQ(c.path, result.options.settingsPath);

        // --print-config-path names the same file, wherever it stands.
        std::vector<std::string> printing = c.arguments;
        // The option goes in front so that any --config comes after it. A parser that printed the
        // path as soon as it met --print-config-path would show the usual file here and fail.
        printing.insert(printing.begin(), "--print-config-path");
        const CommandLineResult printed = Parse(printing);
        ASSERT_TRUE(printed.exitNow);
        EXPECT_EQ(0, printed.exitStatus);
        EXPECT_EQ(c.path + "\n", printed.outText);
        EXPECT_EQ("", printed.errText);
    }
}

TEST(CommandLine, WithoutAHomeThereIsNoSettingsFileUnlessConfigNamesOne) {
    CommandLineContext context = TestContext();
    // The home is empty and the settings directory is relative. A relative one is not used, so
    // neither gives a place for the file and the path stays empty.
    context.environment = UserEnvironment{"", "relative/cfg", ""};
    EXPECT_EQ("", Parse({}, context).options.settingsPath);
    const CommandLineResult printed = Parse({"--print-config-path"}, context);
    // The status is 1 and not 2, because the command line itself is in order; there is just no
    // file to name.
    EXPECT_EQ(1, printed.exitStatus);
    EXPECT_NE(printed.errText.find("no home directory"), std::string::npos) << printed.errText;
    EXPECT_EQ("/s.conf", Parse({"--config=/s.conf"}, context).options.settingsPath);
    // A relative name needs a working directory to stand in.
    context.workingDirectory = "";
    // Here the status is 2, because the name given on the command line cannot be made absolute.
    EXPECT_EQ(2, Parse({"--config=s.conf"}, context).exitStatus);
}

TEST(CommandLine, OnlyWhatTheCommandLineSaysOfMuteAndScalingHoldsForTheRun) {
    // The optionals tell three states apart: not mentioned, turned off and turned on. The plain
    // mute and integerScale are false for the first two alike, so they cannot show whether the
    // command line said anything.
    const CommandLineResult none = Parse({});
    EXPECT_FALSE(none.options.muteAsked.has_value());
    EXPECT_FALSE(none.options.integerScaleAsked.has_value());
    // Asking for "off" must give an optional that holds false, not an empty one.
    const CommandLineResult off = Parse({"--sound", "--no-integer-scale"});
    EXPECT_EQ(std::optional<bool>(false), off.options.muteAsked);
    EXPECT_EQ(std::optional<bool>(false), off.options.integerScaleAsked);
    const CommandLineResult on = Parse({"--mute", "--integer-scale"});
    EXPECT_EQ(std::optional<bool>(true), on.options.muteAsked);
    EXPECT_EQ(std::optional<bool>(true), on.options.integerScaleAsked);
}

TEST(CommandLine, PlatformNameIsTheSystemAndTheMachine) {
    const std::string name = PlatformName();
    // regex_match must cover the whole name: a system that starts with a letter, exactly one
    // space, then a machine without spaces. A second space or a trailing newline after a space
    // would not match.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"([A-Za-z][^ ]* [^ ]+)"))) << name;
#ifdef __linux__
    EXPECT_EQ(0u, name.find("Linux "));
#endif
}

// "--name" or "--name=ARG" with its short form, as each listing shows them.
std::set<std::string> OptionsIn(const std::string& text, const std::regex& pattern) {
    // A set makes the order of the two listings irrelevant. It also hides an option listed twice.
    std::set<std::string> found;
    // The iterator keeps a pointer to the pattern and walks the text in place, so both must
    // outlive the loop; temporaries passed by the callers last until the call returns. A
    // default-constructed iterator marks the end.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it) {
        // Appended piece by piece: "-" + a string makes GCC 12 at -O3 report
        // a memcpy overlap that cannot happen (-Wrestrict).
        const std::ssub_match &shortName = (*it)[1], &longName = (*it)[2], &argument = (*it)[3];
        std::string entry;
        // A group that took no part in the match has length 0, so an option without a short form
        // starts directly with "--".
        if (shortName.length() > 0) {
            entry += '-';
            entry += shortName.str();
            entry += ' ';
        }
        entry += "--";
        entry += longName.str();
        if (argument.matched) {
            entry += '=';
            entry += argument.str();
        }
        // An entry reads "-h --help" or "--scale=N", whichever listing it was found in.
        found.insert(entry);
    }
    return found;
}

TEST(CommandLine, HelpAndManualListTheSameOptions) {
    // The help's lines: "  -h, --help   ..." and "      --scale=N   ...".
    const std::set<std::string> inHelp =
        OptionsIn(UsageText(), std::regex(R"(\n  (?:-(\w), |    )--([a-z-]+)(?:=([A-Z]+))? )"));
    // Comparing with the parser's own table catches an option missing from both the help and the
    // manual, which the comparison of the two listings alone would let pass.
    EXPECT_EQ(CommandLineOptions().size(), inHelp.size());

    // The path is joined from string literals at compile time, so the manual is found whatever
    // directory the tests are run in.
    std::ifstream file(ZIRK_SOURCE_DIR "/data/zirk.6");
    ASSERT_TRUE(file) << "the manual data/zirk.6 cannot be read";
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string manual = contents.str();
    // The newline in front makes sure that the heading stands at the start of a line.
    const size_t start = manual.find("\n.SH OPTIONS\n");
    ASSERT_NE(std::string::npos, start);
    // The search for the next heading starts one further on, or it would find this one again. If
    // OPTIONS were the last section, npos less start would still be longer than the rest, and
    // substr would stop at the end of the text.
    const std::string section = manual.substr(start, manual.find("\n.SH ", start + 1) - start);
    // Its tags: ".BR \-h ", " \-\-help", ".B \-\-mute", ".BI \-\-scale= N".
    std::string plain = std::regex_replace(section, std::regex(R"(\\-)"), "-");
    // The manual writes "--scale= N" where the help has "--scale=N". The third group takes only
    // the "N" in both patterns, so the entries come out equal. Only a name right after a .TP line
    // counts, not one mentioned in running text.
    const std::set<std::string> inManual =
        OptionsIn(plain, std::regex(R"(\.TP\n\.B[IR]? (?:-(\w) ", " )?--([a-z-]+)(?:= ([A-Z]+))?\n)"));
    EXPECT_EQ(inHelp, inManual);
}

}  // namespace
