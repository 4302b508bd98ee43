// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file on disk: a hand-edited one keeps its lines through the
// game's changes; one that is not text, too large or not a regular file is
// refused whole, and nothing the game writes ever takes its place.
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
#include <vector>

#include "host_common/config_paths.h"

namespace {

namespace fs = std::filesystem;

// Each row gives the three variables and the three paths they must yield. A base directory that is
// set and absolute is used as it stands; one that is empty or relative falls back to the directory
// under home. If home is empty or relative too, the result is an empty string and not a path
// relative to wherever the game was started.
TEST(ConfigPaths, FollowTheBaseDirectoryRules) {
    struct Case {
        UserEnvironment environment;
        std::string settings;
        std::string userDirs;
        std::string data;
    };
    // Slashes at the joints are part of the rule: "/data/" comes back as "/data", "/home/a/" gives
    // "/home/a/.config" without a doubled slash, and a home of "/" gives "/.config".
    const Case cases[] = {
        {{"/home/a", "/cfg", "/data/"}, "/cfg/zirk/zirk.conf", "/cfg/user-dirs.dirs", "/data"},
        {{"/home/a/", "", ""},
         "/home/a/.config/zirk/zirk.conf",
         "/home/a/.config/user-dirs.dirs",
         "/home/a/.local/share"},
        // A relative base directory is not to be used.
        {{"/home/a", "cfg", "data"},
         "/home/a/.config/zirk/zirk.conf",
         "/home/a/.config/user-dirs.dirs",
         "/home/a/.local/share"},
        {{"/", "", ""}, "/.config/zirk/zirk.conf", "/.config/user-dirs.dirs", "/.local/share"},
        {{"", "", ""}, "", "", ""},
        {{"home", "", ""}, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment.home + " " + c.environment.xdgConfigHome);
        EXPECT_EQ(DefaultSettingsPath(c.environment), c.settings);
        EXPECT_EQ(UserDirsPath(c.environment), c.userDirs);
        EXPECT_EQ(DataDirectory(c.environment), c.data);
    }
}

// A fresh directory under the build's temporary directory, removed after.
class SettingsFileTest : public ::testing::Test {
protected:
    // mkdtemp writes the directory's final name over the six X in the string itself, so it needs a
    // writable buffer and the name is read back from pattern afterwards. If it fails, the fatal
    // assertion keeps the test body from running and dir stays empty.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zirk-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // With an error code passed in, neither call throws, so a failed clean-up does not fail a
        // test. The owner's rights are added back first, because entries cannot be deleted from a
        // directory its owner may not write to.
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    // Binary mode keeps CR, NUL and broken UTF-8 exactly as given. A file already there is
    // replaced whole, and the parent directory must exist.
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // The buffer gets its size from the file before anything is read, so this is for regular
    // files. A missing file makes file_size throw, which fails the test.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::string text(fs::file_size(path), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        return text;
    }
    fs::path dir;
};

// The issue's own file: the player's comment, a trailing comment and a key
// the game did not write.
const std::string kPlayersFile =
    "# my own settings\nfullscreen = true  # on the big screen\nmute_when_inactive = true\n";

// Neither the file nor its two parent directories exist at the start. Loading gives the defaults
// silently; only a setting that differs from what was loaded makes a save create anything.
TEST_F(SettingsFileTest, MissingFileIsTheDefaultsWithoutAWordAndTheFirstWriteExplainsEveryKey) {
    const fs::path path = dir / "config" / "zirk" / "zirk.conf";
    std::vector<std::string> warnings;
    SettingsFile file = LoadSettingsFile(path.string(), warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(file.current, DesktopSettings{});
    std::string warning;
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning));
    EXPECT_FALSE(fs::exists(path.parent_path())) << "nothing changed, nothing made";

    file.current.mute = true;
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    // With no file to edit, the save writes the full explained text, not just the one line for
    // mute.
    EXPECT_EQ(Read(path), NewSettingsText(file.current));
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), {}), 1) << "no temporary left";
}

// The settings are changed step by step in memory and saved after each step, so every save edits
// the text the one before it left behind.
TEST_F(SettingsFileTest, HandEditedFileKeepsEveryLineThroughChanges) {
    const fs::path path = dir / "zirk.conf";
    Write(path, kPlayersFile);
    // Mode 0600 is narrower than the 0644 a usual umask gives a new file, so a save that put a
    // fresh file in place without copying the mode would be noticed below.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    std::vector<std::string> warnings;
    SettingsFile file = LoadSettingsFile(path.string(), warnings);
    // The streamed part is evaluated only when the check fails, and then the list has an element,
    // so front() is never called on an empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_TRUE(file.current.fullscreen);
    EXPECT_TRUE(file.current.muteWhenInactive);

    // Ctrl+F8, then a resize, then Alt+Enter, each saved.
    std::string warning;
    file.current.mute = true;
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    // Width and height are two fields but one key, so changing both gives a single window_size
    // line.
    file.current.windowWidth = 1500;
    file.current.windowHeight = 1000;
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    file.current.fullscreen = false;
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    // The fullscreen value is replaced within its line and the comment behind it stays. The two
    // keys the file lacked are added at the end, each by the save that first changed it: mute,
    // then window_size.
    EXPECT_EQ(Read(path),
              "# my own settings\nfullscreen = false  # on the big screen\nmute_when_inactive = true\n"
              "mute = true\nwindow_size = 1500x1000\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "the player's own permissions are kept";

    // An edit by hand while the game runs keeps its value: only the key the
    // game changed is written.
    Write(path, Read(path) + "integer_scale = on\n");
    // In memory integerScale is still false, although the file now says on. It has not changed
    // since the load, so the save must leave that line alone and must read the file afresh instead
    // of writing back text it remembers.
    file.current.mute = false;
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    const std::string text = Read(path);
    EXPECT_NE(text.find("integer_scale = on\n"), std::string::npos) << text;
    EXPECT_NE(text.find("mute = false\n"), std::string::npos) << text;
}

TEST_F(SettingsFileTest, UnusableLinesAreEachNamedOnceAndKeptOnWrite) {
    const fs::path path = dir / "zirk.conf";
    Write(path, "mute = true\ncolour = blue\nwindow_size = big\n");
    std::vector<std::string> warnings;
    SettingsFile file = LoadSettingsFile(path.string(), warnings);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find(path.string() + ", line 2: unknown key (colour)"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("line 3: window_size is not"), std::string::npos) << warnings[1];
    EXPECT_TRUE(file.current.mute);
    EXPECT_FALSE(file.refused);
    file.current.windowWidth = 800;
    file.current.windowHeight = 600;
    std::string warning;
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    EXPECT_EQ(Read(path), "mute = true\ncolour = blue\nwindow_size = 800x600\n");
}

// One thing that can stand at the settings path but must not be taken for a settings file. The
// parent directory exists by the time make is called.
struct RefusedCase {
    const char* name;
    std::function<void(const fs::path& path)> make;
};

// Some of these fail by their content, others by their size or by what kind of entry they are. The
// pipe also shows that loading does not block: a plain open for reading would wait for a writer
// that never comes.
TEST_F(SettingsFileTest, RefusedFilesAreNeverWrittenNotAtAChangeNotAtTheEnd) {
    const RefusedCase cases[] = {
        {"a help page", [](const fs::path& p) { Write(p, "ZIRK\n\x1B[1mHilfe\x1B[0m\nmute = true\n"); }},
        {"Latin-1 text", [](const fs::path& p) { Write(p, "# f\xFCr mich\nmute = true\n"); }},
        {"binary bytes",
         [](const fs::path& p) {
             // The length is given because the bytes contain a NUL, at which a plain literal would
             // end: 1 + 3 + 4 = 8. The literal is split so that the E is not read as another hex
             // digit of the escape.
             Write(p, std::string("\x7f"
                                  "ELF\0\1\2\3",
                                  8));
         }},
        {"1 MB of notes", [](const fs::path& p) { Write(p, std::string(1 << 20, 'm')); }},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"a symlink loop",
         [](const fs::path& p) {
             // The two links point at each other, so resolving either one fails. The second link
             // is also why the entries are compared with an earlier count below and not with 1.
             fs::create_symlink(p.string() + ".b", p);
             fs::create_symlink(p, p.string() + ".b");
         }},
        {"a pipe no one writes to", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / c.name / "zirk.conf";
        fs::create_directories(path.parent_path());
        c.make(path);
        std::error_code loop;
        // This check follows links, and the error code turns the failure on the loop into false
        // instead of an exception. Only a regular file is read for comparison, since reading the
        // pipe would hang.
        const bool regular = fs::is_regular_file(path, loop);
        const std::string before = regular ? Read(path) : "";
        // symlink_status looks at the name itself, so a link replaced by a regular file would show
        // up as a changed type.
        const fs::file_type typeBefore = fs::symlink_status(path).type();
        const auto entriesBefore = std::distance(fs::directory_iterator(path.parent_path()), {});
        std::vector<std::string> warnings;
        SettingsFile file = LoadSettingsFile(path.string(), warnings);
        EXPECT_TRUE(file.refused);
        EXPECT_EQ(file.current, DesktopSettings{});
        // One line naming the file and saying that changes are not kept.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(path.string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("changes are not kept this run"), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].find('\n'), std::string::npos);
        // A change, then the end's save: nothing written, nothing said again.
        file.current.mute = true;
        std::string warning;
        // A refused file makes a save succeed without doing anything. The warning stays empty
        // because loading has already given it.
        EXPECT_TRUE(SaveSettingsIfChanged(file, warning));
        EXPECT_TRUE(SaveSettingsIfChanged(file, warning));
        EXPECT_EQ(warning, "");
        if (regular) {
            EXPECT_EQ(Read(path), before);
        }
        EXPECT_EQ(fs::symlink_status(path).type(), typeBefore);
        EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), {}), entriesBefore)
            << "no file left beside it";
    }
    // The last case links to this device. A save that went through the link and put a new file in
    // the target's place would, given the rights, have replaced it for the whole system.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Here the load succeeds and the refusal is found only while saving. That save returns false with
// the warning and sets refused; from then on saves return true and do nothing, so the player is
// told once.
TEST_F(SettingsFileTest, AFileThatBecameNoFileToWriteIsLeftAloneFromThenOn) {
    const fs::path path = dir / "zirk.conf";
    Write(path, "mute = false\n");
    std::vector<std::string> warnings;
    SettingsFile file = LoadSettingsFile(path.string(), warnings);
    // Between the start and the change, the name went to a FIFO.
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    file.current.mute = true;
    std::string warning;
    EXPECT_FALSE(SaveSettingsIfChanged(file, warning));
    EXPECT_NE(warning.find("changes are not kept this run"), std::string::npos) << warning;
    EXPECT_TRUE(file.refused);
    EXPECT_TRUE(SaveSettingsIfChanged(file, warning)) << "said once";
    EXPECT_TRUE(fs::is_fifo(path));
}

// Putting a new file at the path itself would replace the link and leave the kept file stale. The
// save has to write to the link's target, so both the link and the target's text are checked.
TEST_F(SettingsFileTest, FollowsASymlinkToAFileKeptElsewhere) {
    const fs::path kept = dir / "dotfiles" / "zirk.conf";
    fs::create_directories(kept.parent_path());
    Write(kept, "mute = true\n");
    const fs::path path = dir / "zirk.conf";
    fs::create_symlink(kept, path);
    std::vector<std::string> warnings;
    SettingsFile file = LoadSettingsFile(path.string(), warnings);
    ASSERT_TRUE(file.current.mute);
    file.current.mute = false;
    std::string warning;
    ASSERT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(Read(kept), "mute = false\n");
}

// Unlike a refusal, a failed write can be retried. onDisk moves on only after a successful write,
// so the difference from current remains, and the next save tries again without a further change.
TEST_F(SettingsFileTest, FailedWriteSaysSoAndTriesAgainLater) {
    // The settings directory's place is taken by a file.
    Write(dir / "zirk", "not a directory");
    std::vector<std::string> warnings;
    SettingsFile file = LoadSettingsFile((dir / "zirk" / "zirk.conf").string(), warnings);
    file.current.mute = true;
    std::string warning;
    EXPECT_FALSE(SaveSettingsIfChanged(file, warning));
    EXPECT_NE(warning.find("not saved"), std::string::npos) << warning;
    EXPECT_EQ(warning.find('\n'), std::string::npos);
    EXPECT_FALSE(file.onDisk.mute);

    fs::remove(dir / "zirk");
    EXPECT_TRUE(SaveSettingsIfChanged(file, warning)) << warning;
    EXPECT_TRUE(file.onDisk.mute);
}

// The directory entry really holds an escape byte, which could steer a terminal if printed raw.
// Just that byte becomes a question mark; the printable "[2J" after it stays. The dash in the
// value is valid UTF-8, so the file is read and gives the one warning for its unknown key.
TEST_F(SettingsFileTest, WarningsShowAPathsControlBytesAsQuestionMarks) {
    const fs::path path = dir / "a\x1B[2Jb.conf";
    Write(path, "colour = \xE2\x80\x94\n");
    std::vector<std::string> warnings;
    LoadSettingsFile(path.string(), warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("a?[2Jb.conf"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find('\x1B'), std::string::npos);
}

// An option not given on the command line takes the file's value. One that was given wins even
// when it is false, so "asked for false" has to stay distinct from "not asked".
TEST(MergeSettingsIntoOptions, TheCommandLineWinsForTheRunBothWays) {
    DesktopSettings settings;
    settings.fullscreen = true;
    settings.integerScale = true;
    settings.mute = true;
    HostOptions commandLine;
    HostOptions merged = MergeSettingsIntoOptions(commandLine, settings);
    EXPECT_EQ(merged.windowMode, WindowMode::Fullscreen);
    EXPECT_TRUE(merged.integerScale);
    EXPECT_TRUE(merged.mute);

    // --window --no-mute --no-integer-scale
    commandLine.windowMode = WindowMode::Window;
    commandLine.muteAsked = false;
    commandLine.integerScaleAsked = false;
    commandLine.dataDir = "/pages";
    merged = MergeSettingsIntoOptions(commandLine, settings);
    EXPECT_EQ(merged.windowMode, WindowMode::Window);
    EXPECT_FALSE(merged.mute);
    EXPECT_FALSE(merged.integerScale);
    EXPECT_EQ(merged.dataDir, "/pages");

    // --mute over a file without it.
    commandLine.muteAsked = true;
    EXPECT_TRUE(MergeSettingsIntoOptions(commandLine, DesktopSettings{}).mute);
}

}  // namespace
