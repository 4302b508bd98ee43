// SPDX-License-Identifier: GPL-2.0-or-later
// Where screenshots go and the names they get.
#include "host_sdl/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_sdl/sdl_icon.h"

namespace {

namespace fs = std::filesystem;

// One row of the table below: the file's contents go in as a string, so no real file is needed,
// and an empty expected value means that no usable directory was found.
struct UserDirsCase {
    const char* name;
    const char* text;
    const char* expected;
};

// The home directory is an argument, so the result does not depend on who runs the test. An
// accepted path has its $HOME expanded, its escapes undone and its trailing slash dropped.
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
        // The row's name goes into the message because all rows fail at this same line.
        EXPECT_EQ(PicturesDirectoryFromUserDirs(c.text, "/home/anna"), c.expected) << c.name;
    }
}

// Each step is tried only when the one before gives nothing: the pictures directory, the data
// directory, then .local/share under the home directory, and last an empty string for no place at
// all.
TEST(ScreenshotDirectory, PicturesThenTheGamesDataDirectory) {
    const char* userDirs = "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    // Takes data before home, the reverse of the order in which the fields are filled; the field
    // between them stays empty.
    const auto at = [](std::string data, std::string home) { return UserEnvironment{home, "", data}; };
    EXPECT_EQ(ScreenshotDirectory(userDirs, at("/data", "/home/anna")), "/home/anna/Pictures/ZIRK");
    // The trailing slash of the data directory must not be doubled.
    EXPECT_EQ(ScreenshotDirectory("", at("/data/", "/home/anna")), "/data/zirk/screenshots");
    // A relative data directory counts as unset, so the result is the same as for the empty one
    // below.
    EXPECT_EQ(ScreenshotDirectory("", at("relative", "/home/anna")),
              "/home/anna/.local/share/zirk/screenshots");
    EXPECT_EQ(ScreenshotDirectory("", at("", "/home/anna")), "/home/anna/.local/share/zirk/screenshots");
    // Without a home directory the $HOME in the pictures line cannot be expanded, and there is no
    // fallback left either.
    EXPECT_EQ(ScreenshotDirectory(userDirs, at("", "")), "");
}

// Takes calendar numbers as people write them; std::tm counts years from 1900 and months from 0,
// so December 2026 is stored as 126 and 11.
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

// Counter 1 adds no suffix, and from 2 on the number is appended without padding. Date and time
// fields are padded to two digits, which keeps names in time order when sorted.
TEST(ScreenshotFileName, DateTimeAndACounterFromTheSecond) {
    EXPECT_EQ(ScreenshotFileName(Time(2026, 12, 3, 9, 5, 7), 1), "zirk-20261203-090507.png");
    EXPECT_EQ(ScreenshotFileName(Time(2026, 12, 3, 9, 5, 7), 2), "zirk-20261203-090507-2.png");
    EXPECT_EQ(ScreenshotFileName(Time(1999, 1, 31, 23, 59, 59), 12), "zirk-19990131-235959-12.png");
}

// Every call here passes the same time, so only the counter can tell the names apart.
TEST(ReserveScreenshotPath, MakesTheDirectoryAndNeverReusesAName) {
    std::string pattern = (fs::temp_directory_path() / "zirk-shots-XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here on pattern holds the name of the real
    // directory.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Neither Pictures nor ZIRK exists yet, so both levels have to be made.
    const fs::path directory = fs::path(pattern) / "Pictures" / "ZIRK";
    const std::tm time = Time(2026, 12, 23, 21, 30, 0);
    std::string problem;
    const std::string first = ReserveScreenshotPath(directory.string(), time, problem);
    EXPECT_EQ(first, (directory / "zirk-20261223-213000.png").string()) << problem;
    // Nothing was written to the first path by the test, yet it already counts as taken: a name is
    // reserved as soon as it is returned.
    const std::string second = ReserveScreenshotPath(directory.string(), time, problem);
    EXPECT_EQ(second, (directory / "zirk-20261223-213000-2.png").string()) << problem;
    // A file the player put there is not taken either.
    std::ofstream(directory / "zirk-20261223-213000-3.png") << "mine";
    EXPECT_EQ(ReserveScreenshotPath(directory.string(), time, problem),
              (directory / "zirk-20261223-213000-4.png").string());

    // A file where the directory should be: a reason, no path.
    std::ofstream(fs::path(pattern) / "blocked") << "x";
    // No directory can be made below a regular file, and the reason has to name the path that
    // failed.
    EXPECT_EQ(ReserveScreenshotPath((fs::path(pattern) / "blocked" / "ZIRK").string(), time, problem), "");
    EXPECT_NE(problem.find("blocked"), std::string::npos) << problem;
    // An empty directory is what ScreenshotDirectory returns when it finds no place, so it must be
    // refused with a reason too.
    EXPECT_EQ(ReserveScreenshotPath("", time, problem), "");
    EXPECT_NE(problem, "");
    fs::remove_all(pattern);
}

TEST(WriteScreenshot, ThePictureAsAnIndexedPngWithThePaletteAsItStands) {
    std::string pattern = (fs::temp_directory_path() / "zirk-shots-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Every attribute in a band of its own, the last row apart; a palette
    // changed from the start's, with levels that show the 6-to-8-bit step.
    std::vector<uint8_t> pixels(size_t(kScreenWidth) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // 640 columns in bands of 40 give the values 0 to 15, one for each palette entry.
            pixels[size_t(y) * kScreenWidth + x] = static_cast<uint8_t>(y == kScreenHeight - 1 ? 15 : x / 40);
        }
    }
    PaletteEntry palette[kAttributeCount];
    for (int i = 0; i < kAttributeCount; ++i) {
        // Red runs from 3 to 63, green from 63 down to 48 and blue from 0 to 15: all within 6
        // bits, and no two entries alike.
        palette[i] = {static_cast<uint8_t>(i * 4 + 3), static_cast<uint8_t>(63 - i), static_cast<uint8_t>(i)};
    }
    const std::string path = pattern + "/shot.png";
    // An empty string means success; otherwise the result is the reason for the failure.
    EXPECT_EQ(WriteScreenshot(path, pixels.data(), palette), "");

    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    // The 8-byte PNG signature and the 25-byte IHDR chunk make 33 bytes, so the header can be read
    // below without running past the end.
    ASSERT_GT(bytes.size(), 33u);
    // IHDR: 640 x 480, colour type 3 (a palette), 4 bits for 16 colours.
    const std::vector<uint8_t> header(bytes.begin() + 16, bytes.begin() + 26);
    // IHDR's data starts at byte 16, after the signature, length and type. Sizes are big-endian: 2
    // * 256 + 128 = 640 and 1 * 256 + 224 = 480.
    EXPECT_EQ(header, (std::vector<uint8_t>{0, 0, 2, 128, 0, 0, 1, 224, 4, 3}));
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(DecodePngRgba(bytes.data(), bytes.size(), rgba, width, height));
    ASSERT_EQ(width, kScreenWidth);
    ASSERT_EQ(height, kScreenHeight);
    // Columns 39 and 40 lie on either side of the first band edge. In row 479 columns 320 and 0
    // must show entry 15, not 8 and 0, which would reveal a lost or shifted last row.
    for (const auto& [x, y] : {std::pair{0, 0}, {39, 100}, {40, 0}, {639, 478}, {320, 479}, {0, 479}}) {
        const uint32_t wanted = PaletteEntryRgb(palette[pixels[size_t(y) * kScreenWidth + x]]);
        const uint8_t* got = &rgba[(size_t(y) * kScreenWidth + x) * 4];
        EXPECT_EQ((uint32_t(got[0]) << 16) | (uint32_t(got[1]) << 8) | got[2], wanted) << x << ", " << y;
        EXPECT_EQ(got[3], 255);
    }

    // A file that cannot be written: a reason, and nothing left behind.
    const std::string blocked = pattern + "/missing/shot.png";
    // Unlike ReserveScreenshotPath, writing does not make the missing parent directory.
    EXPECT_NE(WriteScreenshot(blocked, pixels.data(), palette), "");
    EXPECT_FALSE(fs::exists(blocked));
    fs::remove_all(pattern);
}

}  // namespace
