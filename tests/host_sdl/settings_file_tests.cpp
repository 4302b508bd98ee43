// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file: what it accepts, what it refuses as a whole, and when
// it is written.
#include "host_sdl/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Exercises settings text from parsing through to the file on disk and the merge with the command
// line. Tables of cases feed ParseSettings and LoadSettingsFile, while the file tests each work in
// a temporary directory of their own. A SettingsFile holds two copies of the settings: a test
// loads it, changes current, and SaveSettingsIfChanged writes when current differs from onDisk.
// Problems come back as text in a string the caller passes in, so the tests check that text as
// well as the result.
struct ParseCase {
    const char* name;
    std::string text;
    bool accepted;
    DesktopSettings expected;  // when accepted
};

// Starts from the defaults, so a case names just the fields in which it differs from them.
DesktopSettings With(std::function<void(DesktopSettings&)> change) {
    DesktopSettings settings;
    change(settings);
    return settings;
}

TEST(ParseSettings, AcceptsWhatTheHostWritesAndRefusesAnythingElseWhole) {
    // The length 13 keeps the NUL: 11 bytes of "mute = true", the NUL and the line end. Without it
    // the string would stop at the NUL and be accepted. The non-ASCII literal is split because the
    // "e" after \xbc would be read as another hex digit. The overlong line is a comment of limit +
    // 2 bytes, so the limit holds for comments too.
    const ParseCase cases[] = {
        {"empty", "", true, {}},
        {"comments and blanks", "# a comment\n\n; another\n   \n", true, {}},
        {"every key",
         "fullscreen = true\nwindow_size = 1280x960\ninteger_scale = yes\nmute = on\nmute_when_inactive = "
         "1\n",
         true, DesktopSettings{true, 1280, 960, true, true, true}},
        {"spaces, tabs, CRLF, no final line end", "\tmute\t=  true \r\nfullscreen=false", true,
         With([](DesktopSettings& s) { s.mute = true; })},
        {"later line wins", "mute = true\nmute = false\n", true, {}},
        {"no window size", "window_size = none\n", true, {}},
        {"smallest window", "window_size = 320x240\n", true,
         With([](DesktopSettings& s) { s.windowWidth = 320, s.windowHeight = 240; })},
        {"unknown key", "mute = true\nvolume = 3\n", false, {}},
        {"key of another case", "Mute = true\n", false, {}},
        {"section header", "[zirk]\nmute = true\n", false, {}},
        {"bad flag", "mute = maybe\n", false, {}},
        {"empty value", "mute =\n", false, {}},
        {"window too small", "window_size = 319x240\n", false, {}},
        {"window too large", "window_size = 16385x240\n", false, {}},
        {"huge number", "window_size = 99999999999999999999x480\n", false, {}},
        {"negative size", "window_size = -640x480\n", false, {}},
        {"size with junk", "window_size = 640x480x2\n", false, {}},
        {"NUL byte", std::string("mute = true\0\n", 13), false, {}},
        {"binary bytes", "mute = tr\x01ue\n", false, {}},
        {"non-ASCII",
         "mute = tr\xc3\xbc"
         "e\n",
         false,
         {}},
        {"overlong line", "# " + std::string(kSettingsMaxLineBytes, 'x') + "\n", false, {}},
    };
    for (const ParseCase& c : cases) {
        DesktopSettings settings;
        settings.mute = true;  // a refused text must leave this as it was
        const DesktopSettings before = settings;
        std::string problem;
        const bool accepted = ParseSettings(c.text, settings, problem);
        EXPECT_EQ(accepted, c.accepted) << c.name << ": " << problem;
        if (c.accepted) {
            // Settings came in with mute on, yet the empty text must give plain defaults: an
            // accepted text replaces everything and does not add to what was there.
            EXPECT_EQ(settings, c.expected) << c.name;
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_EQ(settings, before) << c.name;
            // The message must say which line was refused.
            EXPECT_NE(problem.find("line "), std::string::npos) << c.name << ": " << problem;
        }
    }
}

TEST(ParseSettings, ReadsBackWhatItWrites) {
    // Filled by position, so inserting or reordering fields in DesktopSettings changes what these
    // samples mean. The first has no window size, which must survive the round trip as well.
    const DesktopSettings samples[] = {
        {}, {true, 1920, 1440, true, false, true}, {false, 640, 480, false, true, false}};
    for (const DesktopSettings& sample : samples) {
        const std::string text = FormatSettings(sample);
        // A search from the back that starts at position 0 can match only there, so this tests the
        // beginning of the text.
        EXPECT_EQ(text.rfind("# ", 0), 0u) << "a comment line on top";
        DesktopSettings read;
        std::string problem;
        ASSERT_TRUE(ParseSettings(text, read, problem)) << problem << "\n" << text;
        EXPECT_EQ(read, sample) << text;
    }
}

// The first argument is the configuration base and the second the home directory. An absolute base
// wins; a null, empty or relative one falls back to .config under home. With neither to use, the
// path is empty.
TEST(DefaultSettingsPath, FollowsTheBaseDirectoryRules) {
    EXPECT_EQ(DefaultSettingsPath("/cfg", "/home/a"), "/cfg/zirk/zirk.conf");
    EXPECT_EQ(DefaultSettingsPath(nullptr, "/home/a"), "/home/a/.config/zirk/zirk.conf");
    EXPECT_EQ(DefaultSettingsPath("", "/home/a"), "/home/a/.config/zirk/zirk.conf");
    // A relative base directory is not to be used.
    EXPECT_EQ(DefaultSettingsPath("cfg", "/home/a"), "/home/a/.config/zirk/zirk.conf");
    EXPECT_EQ(DefaultSettingsPath(nullptr, nullptr), "");
    EXPECT_EQ(DefaultSettingsPath(nullptr, ""), "");
}

// A fresh directory under the build's temporary directory, removed after.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable string, and dir is taken from
        // it after the call.
        std::string pattern = (fs::temp_directory_path() / "zirk-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // Entries cannot be removed from a directory its owner may not write to, so the
        // permissions come back first. Errors go into the code and do not throw out of the
        // teardown.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    // Replaces what was there, byte for byte. The parent directory must exist. The stream closes
    // on return, so the next load sees the whole text.
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // For regular files only: the buffer is sized by file_size, which throws when the path is
    // missing.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::string text(fs::file_size(path), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        return text;
    }
    fs::path dir;
};

TEST_F(SettingsFileTest, MissingFileIsTheDefaultsWithoutAWord) {
    // Starts non-empty to show that a quiet load clears an earlier warning.
    std::string warning = "stale";
    const SettingsFile file = LoadSettingsFile((dir / "zirk.conf").string(), warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(file.current, DesktopSettings{});
    EXPECT_EQ(file.onDisk, DesktopSettings{});
}

struct HostileCase {
    const char* name;
    // Puts the bad entry at path; the loop has made the parent directory by then.
    std::function<void(const fs::path& path)> make;
};

TEST_F(SettingsFileTest, HostileFilesGiveTheDefaultsOneWarningAndStayUntouched) {
    const HostileCase cases[] = {
        {"unknown key", [](const fs::path& p) { Write(p, "mute = true\ncolour = green\n"); }},
        {"huge value",
         [](const fs::path& p) { Write(p, "window_size = " + std::string(150, '9') + "x480\n"); }},
        {"binary bytes",
         [](const fs::path& p) {
             // The length 8 counts \x7f, three letters, the NUL and three more bytes; without it
             // the string would end at the NUL.
             Write(p, std::string("\x7f"
                                  "ELF\0\1\2\3",
                                  8));
         }},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"a symlink loop",
         [](const fs::path& p) {
             // Two links that name each other, so following either one ends in an error.
             fs::create_symlink(p.string() + ".b", p);
             fs::create_symlink(p, p.string() + ".b");
         }},
        {"10 MB of one line", [](const fs::path& p) { Write(p, std::string(10 << 20, 'm')); }},
        {"a pipe no one writes to", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const HostileCase& c : cases) {
        // A directory for each case, so the entry count at the end sees only what this case made.
        const fs::path path = dir / c.name / "zirk.conf";
        fs::create_directories(path.parent_path());
        c.make(path);
        std::error_code loop;
        // This follows links, and on the symlink loop the form without an error code would throw.
        // Only regular files are read for comparison, since the pipe and the device have no fixed
        // contents.
        const bool regular = fs::is_regular_file(path, loop);
        const std::string before = regular ? Read(path) : "";
        // Looks at the entry itself, not at what a link points to, so a link replaced by a plain
        // file would show.
        const fs::file_type typeBefore = fs::symlink_status(path).type();
        std::string warning;
        // Returning at all is part of the test: a plain blocking open of the pipe would wait for a
        // writer, and reading /dev/zero to its end would never finish.
        SettingsFile file = LoadSettingsFile(path.string(), warning);
        EXPECT_EQ(file.current, DesktopSettings{}) << c.name;
        // One line naming the file.
        EXPECT_NE(warning.find(path.string()), std::string::npos) << c.name << ": " << warning;
        EXPECT_EQ(warning.find('\n'), std::string::npos) << c.name;
        // The bad value alone has 154 characters, so a warning that quotes its input has to stay
        // bounded.
        EXPECT_LT(warning.size(), 300u) << c.name;
        // Nothing changed: nothing written.
        EXPECT_TRUE(SaveSettingsIfChanged(file, warning)) << c.name << ": " << warning;
        if (regular) {
            EXPECT_EQ(Read(path), before) << c.name;
        }
        EXPECT_EQ(fs::symlink_status(path).type(), typeBefore) << c.name;
        const bool twoLinks = std::string(c.name) == "a symlink loop";
        EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), {}), twoLinks ? 2 : 1)
            << c.name << ": no file left beside it";
    }
}

// The load leaves defaults in memory, so turning mute on is a change and the save overwrites the
// refused file. The second load gives no warning, which shows that the unknown key is gone: had it
// been kept, the whole text would be refused again.
TEST_F(SettingsFileTest, RefusedFileIsReplacedOnceASettingChanges) {
    const fs::path path = dir / "zirk.conf";
    Write(path, "volume = 11\n");
    std::string warning;
    SettingsFile file = LoadSettingsFile(path.string(), warning);
    ASSERT_NE(warning, "");
    file.current.mute = true;
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    SettingsFile again = LoadSettingsFile(path.string(), warning);
    EXPECT_EQ(warning, "");
    EXPECT_TRUE(again.current.mute);
}

TEST_F(SettingsFileTest, SavesOnlyChangesAtomicallyIntoANewDirectory) {
    const fs::path path = dir / "config" / "zirk" / "zirk.conf";
    std::string warning;
    SettingsFile file = LoadSettingsFile(path.string(), warning);
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning));
    EXPECT_FALSE(fs::exists(path.parent_path())) << "nothing changed, nothing made";

    file.current.fullscreen = true;
    file.current.windowWidth = 1600;
    file.current.windowHeight = 1200;
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    EXPECT_EQ(Read(path), FormatSettings(file.current));
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), {}), 1) << "no temporary left";

    // Saved once: the same settings again write nothing (the file's time
    // stays; a changed file shows through its contents).
    Write(path, "# edited by hand\nfullscreen = true\nwindow_size = 1600x1200\n");
    // The comparison is with the settings remembered from the last save, not with the file, so the
    // hand edit survives.
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning));
    EXPECT_EQ(Read(path).rfind("# edited by hand", 0), 0u);

    SettingsFile again = LoadSettingsFile(path.string(), warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(again.current, file.current);
}

TEST_F(SettingsFileTest, FollowsASymlinkToAFileKeptElsewhere) {
    const fs::path kept = dir / "dotfiles" / "zirk.conf";
    fs::create_directories(kept.parent_path());
    Write(kept, "mute = true\n");
    const fs::path path = dir / "zirk.conf";
    fs::create_symlink(kept, path);
    std::string warning;
    SettingsFile file = LoadSettingsFile(path.string(), warning);
    ASSERT_TRUE(file.current.mute) << warning;
    file.current.mute = false;
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    // Renaming a new file over path would put a plain file in the link's place; the save has to
    // reach the link's target.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_NE(Read(kept).find("mute = false"), std::string::npos);
}

TEST_F(SettingsFileTest, FailedWriteSaysSoAndTriesAgainLater) {
    // The settings directory's place is taken by a file.
    Write(dir / "zirk", "not a directory");
    std::string warning;
    SettingsFile file = LoadSettingsFile((dir / "zirk" / "zirk.conf").string(), warning);
    file.current.mute = true;
    EXPECT_FALSE(SaveSettingsIfChanged(file, warning));
    EXPECT_NE(warning.find("not saved"), std::string::npos) << warning;
    EXPECT_EQ(warning.find('\n'), std::string::npos);
    // A failed save leaves onDisk as it was. That remaining difference is what makes the next call
    // try again.
    EXPECT_FALSE(file.onDisk.mute);

    fs::remove(dir / "zirk");
    EXPECT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    EXPECT_TRUE(file.onDisk.mute);
}

TEST(MergeSettingsIntoOptions, TheCommandLineWins) {
    DesktopSettings settings;
    settings.fullscreen = true;
    settings.integerScale = true;
    // Left as constructed, so the settings decide the window mode and the integer scale.
    HostOptions commandLine;
    HostOptions merged = MergeSettingsIntoOptions(commandLine, settings);
    EXPECT_EQ(merged.windowMode, WindowMode::Fullscreen);
    EXPECT_TRUE(merged.integerScale);
    EXPECT_FALSE(merged.mute);

    commandLine.windowMode = WindowMode::Window;
    // The settings have mute off here, and the command line's mute still holds.
    commandLine.mute = true;
    commandLine.dataDir = "/pages";
    merged = MergeSettingsIntoOptions(commandLine, settings);
    EXPECT_EQ(merged.windowMode, WindowMode::Window);
    EXPECT_TRUE(merged.mute);
    EXPECT_EQ(merged.dataDir, "/pages");
}

}  // namespace
