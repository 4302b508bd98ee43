// SPDX-License-Identifier: GPL-2.0-or-later
// The replay options of the command line: what they set and what they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_sdl/command_line.h"

namespace {

// The list is taken by value, as getopt_long needs writable strings and may reorder the pointers
// to them.
CommandLineResult Parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "zirk");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The home and the working directory stay those of the process, so these tests compare no path
    // that depends on them.
    CommandLineContext context = ProcessCommandLineContext();
    context.platform = "Linux x86_64";
    return ParseCommandLine(static_cast<int>(arguments.size()), argv.data(), context);
}

TEST(ReplayOptions, SetTheHostOptions) {
    const CommandLineResult played =
        Parse({"--play", "run.zrp", "--speed=8", "--no-record", "--record-dir=/r"});
    ASSERT_FALSE(played.exitNow) << played.errText;
    // The replay's name comes back as typed, unlike the settings file's, which is made absolute.
    EXPECT_EQ(played.options.playFile, "run.zrp");
    EXPECT_EQ(played.options.speed, 8);
    EXPECT_TRUE(played.options.noRecord);
    EXPECT_EQ(played.options.recordDir, "/r");
    const CommandLineResult plain = Parse({});
    // Without --speed the value is 1, which is not among the speeds the complaint offers.
    EXPECT_EQ(plain.options.speed, 1);
    EXPECT_FALSE(plain.options.noRecord);
}

TEST(ReplayOptions, BadValuesAreBadUsage) {
    // The bad speeds come with --play so that the value is the only fault; --speed=2 is a good
    // value and is refused for the lack of --play alone.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--play", "a.zrp", "--speed=3"}, "invalid speed '3' (2, 4 or 8)"},
        {{"--play", "a.zrp", "--speed=16"}, "invalid speed '16' (2, 4 or 8)"},
        {{"--speed=2"}, "option '--speed' needs '--play'"},
        {{"--play="}, "invalid replay file '' (an empty name)"},
        {{"--record-dir="}, "invalid replay directory '' (an empty name)"},
    };
    for (const auto& [arguments, complaint] : cases) {
        const CommandLineResult result = Parse(arguments);
        EXPECT_TRUE(result.exitNow) << complaint;
        EXPECT_EQ(result.exitStatus, kBadUsageStatus) << complaint;
        // The complaints above leave out the "zirk: " in front and the hint behind, which are the
        // same for each case.
        EXPECT_EQ(result.errText, "zirk: " + complaint + "\nTry 'zirk --help' for more information.\n");
    }
}

}  // namespace
