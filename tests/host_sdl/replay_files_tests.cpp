// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's replay files: their place and names, the writing that never
// replaces a kept one, the keeping of the newest, and the reading of a file
// named for --play, which refuses what is no replay without waiting on it.
#include "host_sdl/replay_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own and deletes it with its contents at the end of the scope,
// also when an ASSERT leaves the test early. A copy would delete the same directory, so the tests
// hold one object each and do not pass it on.
struct ScratchDirectory {
    fs::path path;
    ScratchDirectory() {
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/zirk-replay-files-XXXXXX";
        path = mkdtemp(name);
    }
    ~ScratchDirectory() { fs::remove_all(path); }
};

// A file that cannot be opened reads as an empty string, so a missing file shows up as a text that
// differs.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The stream is a temporary: it is flushed and closed at the end of the statement, before a test
// reads the file. An existing file is emptied first.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

Replay SmallReplay() {
    Replay replay;
    replay.program = "1.0.0";
    replay.generatorState = 0x0501A7;
    replay.startOfDay = 4320037;
    // Level 0 gets {0, 200, 40}, level 1 {300, 500, 40}, level 2 {600, 800, 40}, so the numbers
    // rise from level to level without overlapping.
    for (int level = 0; level < kReplayLevelCount; ++level)
        replay.levels.push_back({level * 300, level * 300 + 200, 40});
    // The length 2 is needed because the text starts with a zero byte; without it the string would
    // end up empty. The third key is the one the reading test looks for as "key 9 50 00:50".
    replay.keys = {{3, 30, "a"}, {5, 40, std::string("\0\x4d", 2)}, {9, 50, std::string("\0\x50", 2)}};
    replay.tallyPolls = 20;
    replay.levelTimes = {2, 2, 2, 2, 2, 2, 2, 2};
    return replay;
}

TEST(ReplayFiles, PlaceAndNames) {
    EXPECT_EQ(DefaultReplayDirectory("/x/data", "/home/a"), "/x/data/zirk/replays");
    EXPECT_EQ(DefaultReplayDirectory(nullptr, "/home/a"), "/home/a/.local/share/zirk/replays");
    // A relative XDG_DATA_HOME is ignored; without a home there is no place.
    EXPECT_EQ(DefaultReplayDirectory("data", "/home/a"), "/home/a/.local/share/zirk/replays");
    // An empty first argument counts like a missing one.
    EXPECT_EQ(DefaultReplayDirectory("", nullptr), "");
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 127 and 0 stand for January 2027.
    local.tm_year = 2027 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 3;
    local.tm_min = 4;
    local.tm_sec = 5;
    EXPECT_EQ(ReplayFileName(local, 137), "zirk-20270102-030405-137.zrp");
    // The second name has the "-2" that a replay gets when its first name is already taken.
    for (const char* name : {"zirk-20270102-030405-137.zrp", "zirk-20270102-030405-13-2.zrp"})
        EXPECT_TRUE(IsKeptReplayName(name)) << name;
    // In order: a date of seven digits, no number after the time, something after the ending, a
    // temp file's name, no date at all, and letters where the "-2" would be.
    for (const char* name :
         {"zirk-2027012-030405-137.zrp", "zirk-20270102-030405-.zrp", "zirk-20270102-030405-1.zrp~",
          ".zirk-20270102-030405-1.zrp.9-0.tmp", "notes.zrp", "zirk-20270102-030405-1-x.zrp"})
        EXPECT_FALSE(IsKeptReplayName(name)) << name;
}

TEST(ReplayFiles, WritingMakesTheDirectoryAndNeverReplacesAKeptReplay) {
    const ScratchDirectory scratch;
    // Neither "a" nor "b" exists yet, so the writer has to make both.
    const std::string directory = (scratch.path / "a" / "b").string();
    const ReplayWriteResult first = WriteReplayFile(directory, "zirk-20270102-030405-16.zrp", "one\n");
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.path, directory + "/zirk-20270102-030405-16.zrp");
    // Another game of the same second and total (a second program) takes
    // the next name; no temp file is left behind.
    const ReplayWriteResult second = WriteReplayFile(directory, "zirk-20270102-030405-16.zrp", "two\n");
    ASSERT_EQ(second.error, "");
    EXPECT_EQ(second.path, directory + "/zirk-20270102-030405-16-2.zrp");
    EXPECT_EQ(ReadAll(first.path), "one\n");
    EXPECT_EQ(ReadAll(second.path), "two\n");
    // Two entries are the two replays; a temp file left behind would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 2);
    // A directory that cannot be made is one line naming it.
    WriteText(scratch.path / "file", "x");
    // "file" is a regular file, so no directory "r" can be made below it.
    const ReplayWriteResult blocked =
        WriteReplayFile((scratch.path / "file" / "r").string(), "zirk-x.zrp", "x");
    EXPECT_EQ(blocked.path, "");
    EXPECT_NE(blocked.error.find((scratch.path / "file").string()), std::string::npos) << blocked.error;
    EXPECT_EQ(blocked.error.find('\n'), std::string::npos);
}

TEST(ReplayFiles, KeepingTheNewestRemovesOnlyTheOldestReplays) {
    const ScratchDirectory scratch;
    // 203 replays over three days, out of order, and files that are not ours.
    for (int i = 202; i >= 0; --i) {
        char name[64];
        // i = 202 gives zirk-20270103-000002-302.zrp and i = 0 gives zirk-20270101-000000-100.zrp.
        // The newest name is written first, so choosing by the files' own times would remove the
        // wrong ones.
        std::snprintf(name, sizeof name, "zirk-2027010%d-%06d-%d.zrp", 1 + i / 100, i % 100, 100 + i);
        WriteText(scratch.path / name, "x");
    }
    for (const char* other : {"notes.txt", ".zirk-20260101-000000-1.zrp.1-0.tmp", "zirk-old.zrp"})
        WriteText(scratch.path / other, "x");
    const std::vector<std::string> removed = KeepNewestReplays(scratch.path.string(), kKeptReplays);
    // 203 replays less these three leaves the 200 to be kept. The list is compared in order,
    // oldest first.
    EXPECT_EQ(removed,
              (std::vector<std::string>{"zirk-20270101-000000-100.zrp", "zirk-20270101-000001-101.zrp",
                                        "zirk-20270101-000002-102.zrp"}));
    // These are 200 replays and the three other files; that it equals the number of replays at the
    // start is chance.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator()), 203);
    EXPECT_TRUE(fs::exists(scratch.path / "zirk-20270103-000002-302.zrp"));
    EXPECT_TRUE(fs::exists(scratch.path / "zirk-old.zrp"));
    EXPECT_TRUE(KeepNewestReplays(scratch.path.string(), kKeptReplays).empty());
}

TEST(ReplayFiles, ReadingRefusesWhatIsNoReplayInOneLine) {
    const ScratchDirectory scratch;
    // The damaged texts below are made from this one. Reading it back first shows that it is
    // accepted whole, so a refusal comes from the damage.
    const std::string good = ReplayToText(SmallReplay());
    const fs::path goodPath = scratch.path / "good.zrp";
    WriteText(goodPath, good);
    const ReplayReadResult read = ReadReplayFile(goodPath.string());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.replay.levelTimes, SmallReplay().levelTimes);

    const fs::path huge = scratch.path / "huge.zrp";
    WriteText(huge, "");
    // 1 << 30 is 1 GiB. Growing an empty file this way writes no data, so it takes next to no room
    // where the file system supports holes.
    fs::resize_file(huge, uintmax_t(1) << 30);
    const fs::path fifo = scratch.path / "fifo.zrp";
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here; a reader
    // that did so would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string keyThree = "key 9 50 00:50\n";
    // If SmallReplay's third key changed, find would give npos and the replace calls below would
    // throw; this stops with a clear failure instead.
    ASSERT_NE(good.find(keyThree), std::string::npos);
    struct Case {
        const char* name;
        std::string text;  // written as name.zrp unless the file is made above
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"truncated", good.substr(0, good.size() / 2), "line"},
        {"future", "ZIRK REPLAY 2\n" + good.substr(good.find('\n') + 1), "version"},
        {"order",
         [&] {
             std::string text = good;
             // The polls would run 3, 5, 2, and a key may not go back before the one ahead of it.
             text.replace(text.find(keyThree), keyThree.size(), "key 2 50 00:50\n");
             return text;
         }(),
         "key"},
        {"overflow",
         [&] {
             std::string text = good;
             text.replace(text.find(keyThree), keyThree.size(), "key 9 99999999999999999999999 00:50\n");
             return text;
         }(),
         "key"},
        {"nokey",
         [&] {
             std::string text = good;
             // The key's zero byte is left without the second byte that follows it in the good
             // text.
             text.replace(text.find(keyThree), keyThree.size(), "key 9 50 00\n");
             return text;
         }(),
         "key"},
        {"huge", "", "too large"},
        {"fifo", "", "not a regular file"},
        {"directory", "", "a directory"},
        {"missing", "", "No such file"},
    };
    for (const Case& c : cases) {
        fs::path path = scratch.path / (std::string(c.name) + ".zrp");
        if (std::string(c.name) == "directory") path = scratch.path;
        // These four are left alone: writing would fill the huge file with other contents, wait
        // for a reader on the FIFO, fail on the directory and create the missing file.
        if (std::string(c.name) != "huge" && std::string(c.name) != "fifo" &&
            std::string(c.name) != "directory" && std::string(c.name) != "missing")
            WriteText(path, c.text);
        const ReplayReadResult bad = ReadReplayFile(path.string());
        EXPECT_FALSE(bad.ok) << c.name;
        // rfind at position 0 checks that the complaint starts with the path, so the user sees
        // which file is meant.
        EXPECT_EQ(bad.error.rfind(path.string() + ": ", 0), 0u) << c.name << ": " << bad.error;
        EXPECT_NE(bad.error.find(c.says), std::string::npos) << c.name << ": " << bad.error;
        EXPECT_EQ(bad.error.find('\n'), std::string::npos) << c.name;
    }
}

}  // namespace
