// SPDX-License-Identifier: GPL-2.0-or-later
// Where screenshots go and the names they get.
#include "host_sdl/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct UserDirsCase {
    const char* name;
    const char* text;
    const char* expected;
};

TEST(PicturesDirectoryFromUserDirs, ReadsTheFileAsXdgUserDirsWritesIt) {
    const UserDirsCase cases[] = {
        {"usual",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
         "/home/anna/Pictures"},
        {"localised, with a trailing slash", "XDG_PICTURES_DIR=\"$HOME/Bilder/\"\n", "/home/anna/Bilder"},
        {"absolute", "XDG_PICTURES_DIR=\"/data/photos\"\n", "/data/photos"},
        {"escaped quote and spaces", "  XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\r\n",
         "/home/anna/My \"Pics\""},
        {"last line wins", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/anna/B"},
        {"home itself means not set", "XDG_PICTURES_DIR=\"$HOME/\"\n", ""},
        {"relative is not allowed", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
        {"unquoted", "XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
        {"another variable", "XDG_PICTURES_DIRS=\"$HOME/x\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"$HOMEx is not $HOME", "XDG_PICTURES_DIR=\"$HOMEx/Pictures\"\n", ""},
        {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"empty", "", ""},
    };
    for (const UserDirsCase& c : cases) {
        EXPECT_EQ(PicturesDirectoryFromUserDirs(c.text, "/home/anna"), c.expected) << c.name;
    }
}

TEST(ScreenshotDirectory, PicturesThenTheGamesDataDirectory) {
    const char* userDirs = "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    EXPECT_EQ(ScreenshotDirectory(userDirs, "/data", "/home/anna"), "/home/anna/Pictures/ZIRK");
    EXPECT_EQ(ScreenshotDirectory("", "/data/", "/home/anna"), "/data/zirk/screenshots");
    EXPECT_EQ(ScreenshotDirectory("", "relative", "/home/anna"), "/home/anna/.local/share/zirk/screenshots");
    EXPECT_EQ(ScreenshotDirectory("", nullptr, "/home/anna"), "/home/anna/.local/share/zirk/screenshots");
    EXPECT_EQ(ScreenshotDirectory(userDirs, nullptr, nullptr), "");
}

std::tm Time(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

TEST(ScreenshotFileName, DateTimeAndACounterFromTheSecond) {
    EXPECT_EQ(ScreenshotFileName(Time(2026, 12, 3, 9, 5, 7), 1), "zirk-20261203-090507.png");
    EXPECT_EQ(ScreenshotFileName(Time(2026, 12, 3, 9, 5, 7), 2), "zirk-20261203-090507-2.png");
    EXPECT_EQ(ScreenshotFileName(Time(1999, 1, 31, 23, 59, 59), 12), "zirk-19990131-235959-12.png");
}

TEST(ReserveScreenshotPath, MakesTheDirectoryAndNeverReusesAName) {
    std::string pattern = (fs::temp_directory_path() / "zirk-shots-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path directory = fs::path(pattern) / "Pictures" / "ZIRK";
    const std::tm time = Time(2026, 12, 23, 21, 30, 0);
    std::string problem;
    const std::string first = ReserveScreenshotPath(directory.string(), time, problem);
    EXPECT_EQ(first, (directory / "zirk-20261223-213000.png").string()) << problem;
    const std::string second = ReserveScreenshotPath(directory.string(), time, problem);
    EXPECT_EQ(second, (directory / "zirk-20261223-213000-2.png").string()) << problem;
    // A file the player put there is not taken either.
    std::ofstream(directory / "zirk-20261223-213000-3.png") << "mine";
    EXPECT_EQ(ReserveScreenshotPath(directory.string(), time, problem),
              (directory / "zirk-20261223-213000-4.png").string());

    // A file where the directory should be: a reason, no path.
    std::ofstream(fs::path(pattern) / "blocked") << "x";
    EXPECT_EQ(ReserveScreenshotPath((fs::path(pattern) / "blocked" / "ZIRK").string(), time, problem), "");
    EXPECT_NE(problem.find("blocked"), std::string::npos) << problem;
    EXPECT_EQ(ReserveScreenshotPath("", time, problem), "");
    EXPECT_NE(problem, "");
    fs::remove_all(pattern);
}

}  // namespace
