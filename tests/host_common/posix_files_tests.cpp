// SPDX-License-Identifier: GPL-2.0-or-later
// The disk's file services on a POSIX system: what an open name is, and the
// shared lock an open file holds against a writer's exclusive one (the
// refusals behind errors 53, 70 and 75 are tested through the disk, in
// text_file_tests.cpp).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "services/host.h"

namespace {

namespace fs = std::filesystem;

class PosixFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zirk-posix-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { fs::remove_all(directory_); }
    std::string Path(const std::string& name) const { return (directory_ / name).string(); }

    fs::path directory_;
};

// Whether another open of the file could take an exclusive lock now (flock
// locks belong to the open, so this process's second open counts as
// another program would).
bool ExclusiveLockFree(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY);
    if (descriptor < 0) return false;
    const bool free = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    close(descriptor);
    return free;
}

TEST_F(PosixFilesTest, TheKindAndSizeOfWhatWasOpened) {
    std::ofstream(Path("seite.dat"), std::ios::binary) << std::string(1234, 'x');
    std::ofstream(Path("leer.dat"), std::ios::binary);
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    struct Case {
        std::string name;
        HostFileKind kind;
        uint64_t size;  // checked for regular files only
    };
    for (const Case& c :
         {Case{"seite.dat", HostFileKind::kRegular, 1234}, Case{"leer.dat", HostFileKind::kRegular, 0},
          Case{"", HostFileKind::kDirectory, 0}, Case{"fifo", HostFileKind::kOther, 0}}) {
        SCOPED_TRACE(c.name);
        int handle = -1;
        // The FIFO opens at once, with no writer: nothing waits.
        ASSERT_EQ(HostFileOpen(Path(c.name), handle), 0);
        ASSERT_GE(handle, 0);
        HostFileFacts facts;
        EXPECT_EQ(HostFileFactsOf(handle, facts), 0);
        EXPECT_EQ(facts.kind, c.kind);
        if (c.kind == HostFileKind::kRegular) {
            EXPECT_EQ(facts.size, c.size);
        }
        HostFileClose(handle);
    }
    int handle = 7;
    EXPECT_EQ(HostFileOpen(Path("fehlt.dat"), handle), ENOENT);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(HostFileOpen(Path("seite.dat/darin"), handle), ENOTDIR);
}

TEST_F(PosixFilesTest, AnOpenFileHoldsItsSharedLockUntilClosed) {
    const std::string path = Path("hilfe.dat");
    std::ofstream(path, std::ios::binary) << "eins\r\n";
    int first = -1;
    int second = -1;
    ASSERT_EQ(HostFileOpen(path, first), 0);
    ASSERT_EQ(HostFileShareLock(first), 0);
    EXPECT_FALSE(ExclusiveLockFree(path));
    // A second reader shares it.
    ASSERT_EQ(HostFileOpen(path, second), 0);
    EXPECT_EQ(HostFileShareLock(second), 0);
    HostFileClose(first);
    EXPECT_FALSE(ExclusiveLockFree(path));
    HostFileClose(second);
    EXPECT_TRUE(ExclusiveLockFree(path));
}

}  // namespace
