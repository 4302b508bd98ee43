// SPDX-License-Identifier: GPL-2.0-or-later
// The manual zirk(6) beside --help: every key --help names is described in
// the manual's KEYS section, and every section a manual of a game is
// expected to have is there. (The options are compared with the command
// line's tests.)
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host_sdl/command_line.h"

namespace {

std::string Manual() {
    std::ifstream file(ZIRK_SOURCE_DIR "/data/zirk.6");
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::string Section(const std::string& manual, const std::string& name) {
    const size_t start = manual.find("\n.SH " + name + "\n");
    if (start == std::string::npos) return "";
    return manual.substr(start, manual.find("\n.SH ", start + 1) - start);
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it) {
        found.insert((*it)[1].str());
    }
    return found;
}

TEST(Manual, DescribesEveryKeyTheHelpNames) {
    const std::string manual = Manual();
    ASSERT_FALSE(manual.empty()) << "the manual data/zirk.6 cannot be read";
    // In the help's prose: "Enter", "F1", "Esc", "Alt+Enter"; a host key
    // the help adds is then owed a tag in the manual too.
    const std::regex keyInHelp(R"(\b((?:(?:Alt|Ctrl|Shift)\+)*(?:Enter|Esc|F\d+)))");
    const std::set<std::string> inHelp = Matches(UsageText(), keyInHelp);
    ASSERT_TRUE(inHelp.contains("Alt+Enter"));
    // In the manual, each key is a tag of its own: ".B Alt+Enter".
    const std::set<std::string> inManual =
        Matches(Section(manual, "KEYS"), std::regex(R"(\n\.BR? ([^\s"]+)(?=\n| ))"));
    for (const std::string& key : inHelp) EXPECT_TRUE(inManual.contains(key)) << key << " is not in KEYS";
}

TEST(Manual, ListsEveryExitStatus) {
    // 0 played out or --help, 1 a run-time error or no display, 2 a bad
    // command line, 130 and 143 SIGINT and SIGTERM.
    const std::string section = Section(Manual(), "EXIT STATUS");
    const std::set<std::string> statuses = Matches(section, std::regex(R"(\n\.BR? (\d+)(?:\n| ))"));
    const std::set<std::string> both = Matches(section, std::regex(R"(\n\.BR \d+ ", " (\d+)\n)"));
    std::set<std::string> all = statuses;
    all.insert(both.begin(), both.end());
    EXPECT_EQ(all, (std::set<std::string>{"0", "1", "2", "130", "143"}));
    EXPECT_NE(section.find(std::to_string(kBadUsageStatus)), std::string::npos);
}

TEST(Manual, HasTheSectionsOfAGamesManual) {
    const std::string manual = Manual();
    for (const char* name : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "FILES", "ENVIRONMENT",
                             "EXIT STATUS", "EXAMPLES"}) {
        EXPECT_FALSE(Section(manual, name).empty()) << name;
    }
    // The pages' search order, as the desktop host keeps it.
    const std::string files = Section(manual, "FILES");
    const size_t named = files.find("\\-\\-data\\-dir");
    const size_t working = files.find("the working directory");
    const size_t installed = files.find("/usr/share/games/zirk/");
    ASSERT_NE(named, std::string::npos);
    ASSERT_NE(working, std::string::npos);
    ASSERT_NE(installed, std::string::npos);
    EXPECT_LT(named, working);
    EXPECT_LT(working, installed);
}

}  // namespace
