// SPDX-License-Identifier: GPL-2.0-or-later
// The text-file operations of the pages: the line format, the end of the
// file, the file numbers and the errors of opening.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "headless/headless_host.h"
#include "services/run_time_error.h"
#include "shell/text_pages.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Each test works in a fresh directory of its own, made the working one.
class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        CloseAllTextFiles();
        previousDirectory_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "zirk-text-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        fs::current_path(directory_);
    }
    void TearDown() override {
        CloseAllTextFiles();
        fs::current_path(previousDirectory_);
        fs::remove_all(directory_);
    }
    static void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    fs::path previousDirectory_;
    fs::path directory_;
};

std::string Padded(const std::string& text) { return text + std::string(kPageLineLength - text.size(), ' '); }

// Reads the open file as the page does: a line, then the end test.
std::vector<std::string> ReadAllLines(int16_t fileNumber) {
    std::vector<std::string> lines;
    std::string line;
    do {
        ReadTextLine(fileNumber, line);
        lines.push_back(line);
    } while (!AtEndOfFile(fileNumber));
    return lines;
}

struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // before padding to 80
};

const std::string k100 = std::string(70, 'a') + "0123456789" + std::string(20, 'z');

const LineCase kLineCases[] = {
    {"CR LF ends a line", "eins\r\nzwei\r\n", {"eins", "zwei"}},
    {"CR alone ends a line, the next character starts the next", "eins\rzwei", {"eins", "zwei"}},
    {"CR CR: the second CR ends an empty line", "eins\r\r\nzwei", {"eins", "", "zwei"}},
    {"a lone LF stays in the text", "eins\nzwei\r\n", {"eins\nzwei"}},
    {"lines ended by LF alone are one line", "a\nb\nc\n", {"a\nb\nc\n"}},
    {"a CR right behind a lone LF stays too", "eins\n\rzwei\r\ndrei", {"eins\n\rzwei", "drei"}},
    // The kept CR ends nothing, so the LF behind it is a lone one again.
    {"LF CR LF stays, a later CR ends the line", "a\n\r\nb\rc", {"a\n\r\nb", "c"}},
    {"LF CR CR: the second CR ends the line", "a\n\r\rb", {"a\n\r", "b"}},
    {"NUL bytes are dropped, also between CR and LF", "e\0in\0s\r\0\nzwei"s, {"eins", "zwei"}},
    {"NUL between LF and CR keeps the pair", "a\n\0\rb\r\n"s, {"a\n\rb"}},
    {"a Ctrl-Z ends the file inside a line", "eins\r\nzw\x1aNie gelesen\r\ndrei\r\n", {"eins", "zw"}},
    {"a Ctrl-Z right behind CR LF", "eins\r\n\x1aZwei", {"eins"}},
    {"a Ctrl-Z between CR and LF", "eins\r\x1a\nzwei", {"eins"}},
    {"the last line needs no line end", "eins\r\nzwei", {"eins", "zwei"}},
    {"a final CR alone", "eins\r", {"eins"}},
    {"one more CR LF at the end is one more empty line", "eins\r\n\r\n", {"eins", ""}},
    {"a file of one line end is one empty line", "\r\n", {""}},
    {"only NUL bytes behind the last line end", "eins\r\n\0\0\0"s, {"eins"}},
    {"a line of 100 characters keeps its first 80", k100 + "\r\nnext", {k100.substr(0, 80), "next"}},
    {"exactly 80 characters", std::string(80, 'x') + "\r\ny", {std::string(80, 'x'), "y"}},
    {"81 characters", std::string(81, 'x') + "\r\ny", {std::string(80, 'x'), "y"}},
    {"a tab and other control bytes stay", "a\tb\x07\x1bZ", {"a\tb\x07\x1bZ"}},
    {"code-page-437 letters pass unchanged", "Gr\x81n \x84\x94\xe1\xff", {"Gr\x81n \x84\x94\xe1\xff"}},
};

TEST_F(TextFileTest, LinesFollowThePageFormat) {
    for (const LineCase& lineCase : kLineCases) {
        SCOPED_TRACE(lineCase.what);
        Write("seite.dat", lineCase.bytes);
        OpenTextFile("seite.dat", 1);
        std::vector<std::string> expected;
        for (const std::string& line : lineCase.lines) expected.push_back(Padded(line));

        EXPECT_EQ(ReadAllLines(1), expected);
        // Nothing more to read: a further read is error 62.
        std::string line;
        EXPECT_EQ(ErrorOf([&] { ReadTextLine(1, line); }), kErrorInputPastEnd);
        CloseTextFile(1);
    }
}

TEST_F(TextFileTest, AFileWithNothingToReadIsError62AtTheFirstRead) {
    const std::pair<const char*, std::string> kEmptyFiles[] = {
        {"empty", ""},
        {"Ctrl-Z first", "\x1aNicht gezeigt\r\n"},
        {"NUL bytes, then Ctrl-Z", "\0\0\x1aNicht gezeigt"s},
        {"NUL bytes only", "\0\0"s},
    };
    for (const auto& [what, bytes] : kEmptyFiles) {
        SCOPED_TRACE(what);
        Write("leer.dat", bytes);
        OpenTextFile("leer.dat", 2);
        // Given a file with no character before its end, the end test says
        // so and the read fails.
        EXPECT_TRUE(AtEndOfFile(2));
        std::string line = "unchanged";
        EXPECT_EQ(ErrorOf([&] { ReadTextLine(2, line); }), kErrorInputPastEnd);
        EXPECT_EQ(line, "unchanged");
        CloseTextFile(2);
    }
}

TEST_F(TextFileTest, EndTestLooksAheadWithoutConsuming) {
    Write("seite.dat", "ab\r\ncd");
    OpenTextFile("seite.dat", 1);
    std::string line;
    // Asking twice takes nothing away from the next line.
    EXPECT_FALSE(AtEndOfFile(1));
    EXPECT_FALSE(AtEndOfFile(1));
    ReadTextLine(1, line);
    EXPECT_EQ(line, Padded("ab"));
    EXPECT_FALSE(AtEndOfFile(1));
    ReadTextLine(1, line);
    EXPECT_EQ(line, Padded("cd"));
    EXPECT_TRUE(AtEndOfFile(1));
    EXPECT_TRUE(AtEndOfFile(1));
}

TEST_F(TextFileTest, LineEndsAcrossEveryReadBoundary) {
    // Given a long line of every length up to beyond two read blocks, its
    // CR LF, then a LF CR pair, land on every byte position of a block: the
    // LF behind the CR is still part of the line end, and the pair still
    // stays in the text.
    for (size_t length = 0; length <= 1100; ++length) {
        SCOPED_TRACE(length);
        Write("lang.dat", std::string(length, 'x') + "\r\nzwei\n\rdrei");
        OpenTextFile("lang.dat", 1);
        const std::vector<std::string> expected = {Padded(std::string(std::min<size_t>(length, 80), 'x')),
                                                   Padded("zwei\n\rdrei")};
        ASSERT_EQ(ReadAllLines(1), expected);
        CloseTextFile(1);
    }
}

TEST_F(TextFileTest, AnEnormousLineIsCutAndSkipped) {
    // 4 MB in one line, then a short one: the first 80 characters, then the
    // next line.
    Write("riesig.dat", std::string(4 << 20, 'r') + "\r\nkurz");
    OpenTextFile("riesig.dat", 1);
    EXPECT_EQ(ReadAllLines(1), (std::vector<std::string>{std::string(80, 'r'), Padded("kurz")}));
}

TEST_F(TextFileTest, FilesUnderTwoNumbersAreReadApart) {
    Write("a.dat", "a1\r\na2\r\n");
    Write("b.dat", "b1\r\nb2\r\n");
    OpenTextFile("a.dat", 1);
    OpenTextFile("b.dat", 255);
    std::string line;
    ReadTextLine(1, line);
    EXPECT_EQ(line, Padded("a1"));
    ReadTextLine(255, line);
    EXPECT_EQ(line, Padded("b1"));
    ReadTextLine(1, line);
    EXPECT_EQ(line, Padded("a2"));
    // Closing one leaves the other open.
    CloseTextFile(1);
    ReadTextLine(255, line);
    EXPECT_EQ(line, Padded("b2"));
}

TEST_F(TextFileTest, ReopeningANumberStartsAtTheFirstLine) {
    Write("a.dat", "a1\r\na2\r\n");
    OpenTextFile("a.dat", 1);
    std::string line;
    ReadTextLine(1, line);
    OpenTextFile("a.dat", 1);
    ReadTextLine(1, line);
    EXPECT_EQ(line, Padded("a1"));
}

TEST_F(TextFileTest, FileNumbersOutsideTheRangeOrNotOpen) {
    Write("a.dat", "a\r\n");
    std::string line;
    // 52 is the error of a file number that names no open file.
    EXPECT_EQ(ErrorOf([] { OpenTextFile("a.dat", 0); }), 52);
    EXPECT_EQ(ErrorOf([] { OpenTextFile("a.dat", 256); }), 52);
    EXPECT_EQ(ErrorOf([&] { ReadTextLine(3, line); }), 52);
    EXPECT_EQ(ErrorOf([] { AtEndOfFile(3); }), 52);
    // Closing what is not open is ignored.
    EXPECT_EQ(ErrorOf([] {
                  CloseTextFile(3);
                  CloseTextFile(0);
                  CloseTextFile(-1);
              }),
              0);
    OpenTextFile("a.dat", 3);
    CloseTextFile(3);
    EXPECT_EQ(ErrorOf([&] { ReadTextLine(3, line); }), 52);
}

TEST_F(TextFileTest, AMissingFileIsError53) {
    EXPECT_EQ(ErrorOf([] { OpenTextFile("hilfe.dat", 1); }), kErrorFileNotFound);
    EXPECT_EQ(ErrorOf([] { OpenTextFile("fehlt/hilfe.dat", 1); }), kErrorFileNotFound);
    // A dangling link leads to nothing either.
    ASSERT_EQ(symlink("nirgends.dat", "hilfe.dat"), 0);
    EXPECT_EQ(ErrorOf([] { OpenTextFile("hilfe.dat", 1); }), kErrorFileNotFound);
}

TEST_F(TextFileTest, WhatIsNoRegularFileIsError75WithoutBeingRead) {
    fs::create_directory("ordner.dat");
    ASSERT_EQ(mkfifo("fifo.dat", 0600), 0);
    // A FIFO with no writer would block an ordinary open and read for
    // ever; /dev/zero would never end.
    EXPECT_EQ(ErrorOf([] { OpenTextFile("ordner.dat", 1); }), kErrorPathAccess);
    EXPECT_EQ(ErrorOf([] { OpenTextFile("fifo.dat", 1); }), kErrorPathAccess);
    EXPECT_EQ(ErrorOf([] { OpenTextFile("/dev/zero", 1); }), kErrorPathAccess);
    // A link to a regular file is read as the file.
    Write("echt.dat", "echt");
    ASSERT_EQ(symlink("echt.dat", "link.dat"), 0);
    OpenTextFile("link.dat", 1);
    EXPECT_EQ(ReadAllLines(1), std::vector<std::string>{Padded("echt")});
}

TEST_F(TextFileTest, AnErrorOfAFileNamesThePathAndTheReason) {
    fs::create_directory("ordner.dat");
    ASSERT_EQ(mkfifo("fifo.dat", 0600), 0);
    Write("leer.dat", "\x1a");  // nothing before the Ctrl-Z
    struct Case {
        std::function<void()> call;
        int16_t number;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {[] { OpenTextFile("fehlt.dat", 1); }, kErrorFileNotFound, "fehlt.dat", std::strerror(ENOENT)},
        {[] { OpenTextFile("ordner.dat", 1); }, kErrorPathAccess, "ordner.dat", "is a directory"},
        {[] { OpenTextFile("fifo.dat", 1); }, kErrorPathAccess, "fifo.dat", "is not a regular file"},
        {[] {
             std::string line;
             OpenTextFile("leer.dat", 1);
             ReadTextLine(1, line);
         },
         kErrorInputPastEnd, "leer.dat", "is empty"},
        // A number that names no file has no path to name.
        {[] { AtEndOfFile(9); }, kErrorBadFileNumber, "", ""},
    };
    for (const Case& c : cases) {
        const RunTimeError error = ErrorRaisedBy(c.call);
        EXPECT_EQ(error.number, c.number) << c.path;
        EXPECT_EQ(error.path, c.path);
        EXPECT_EQ(error.reason, c.reason) << c.path;
    }
}

TEST_F(TextFileTest, AFileWithoutReadPermissionIsError75) {
    Write("gesperrt.dat", "geheim\r\n");
    ASSERT_EQ(chmod("gesperrt.dat", 0), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(ErrorOf([] { OpenTextFile("gesperrt.dat", 1); }), kErrorPathAccess);
        return;
    }
    // Root reads every file: the check runs in a child that has become an
    // ordinary user (nobody), with the directory open to it.
    ASSERT_EQ(chmod(directory_.c_str(), 0755), 0);
    constexpr uid_t kNobody = 65534;
    EXPECT_EXIT(
        {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
            _exit(ErrorOf([] { OpenTextFile("gesperrt.dat", 1); }) == kErrorPathAccess ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

enum class LockKind { kRecordWrite, kRecordRead, kFlockExclusive, kFlockShared };

// A second process that holds a lock on the file until it is released.
struct LockHolder {
    pid_t pid;
    int releaseWriteEnd;
};

LockHolder HoldLockInAnotherProcess(const std::string& path, LockKind kind) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return {-1, -1};
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        close(ready[0]);
        close(release[1]);
        const int descriptor = open(path.c_str(), O_RDWR);
        bool locked = false;
        if (descriptor >= 0) {
            if (kind == LockKind::kRecordWrite || kind == LockKind::kRecordRead) {
                struct flock lock {};
                lock.l_type = kind == LockKind::kRecordWrite ? F_WRLCK : F_RDLCK;
                lock.l_whence = SEEK_SET;
                lock.l_start = 0;
                lock.l_len = 4;  // a few bytes are enough to conflict
                locked = fcntl(descriptor, F_SETLK, &lock) == 0;
            } else {
                locked =
                    flock(descriptor, (kind == LockKind::kFlockExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
            }
        }
        char answer = locked ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1) _exit(2);
        // Returns when the parent closes its end.
        while (read(release[0], &answer, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char answer = 'n';
    if (read(ready[0], &answer, 1) != 1) answer = 'n';
    close(ready[0]);
    EXPECT_EQ(answer, 'y') << "the second process could not take its lock";
    return {pid, release[1]};
}

void ReleaseLock(const LockHolder& holder) {
    close(holder.releaseWriteEnd);
    int status = 0;
    waitpid(holder.pid, &status, 0);
}

TEST_F(TextFileTest, AFileLockedByAnotherProgramIsError70) {
    Write("hilfe.dat", "eins\r\n");
    for (const LockKind kind : {LockKind::kRecordWrite, LockKind::kFlockExclusive}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const LockHolder holder = HoldLockInAnotherProcess(fs::absolute("hilfe.dat"), kind);
        ASSERT_GT(holder.pid, 0);
        EXPECT_EQ(ErrorOf([] { OpenTextFile("hilfe.dat", 1); }), kErrorPermissionDenied);
        ReleaseLock(holder);
        // Once the other program lets go, the file opens.
        OpenTextFile("hilfe.dat", 1);
        EXPECT_EQ(ReadAllLines(1), std::vector<std::string>{Padded("eins")});
        CloseTextFile(1);
    }
}

TEST_F(TextFileTest, AnotherReadersSharedLockDoesNotStopReading) {
    Write("hilfe.dat", "eins\r\n");
    for (const LockKind kind : {LockKind::kRecordRead, LockKind::kFlockShared}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const LockHolder holder = HoldLockInAnotherProcess(fs::absolute("hilfe.dat"), kind);
        ASSERT_GT(holder.pid, 0);
        OpenTextFile("hilfe.dat", 1);
        EXPECT_EQ(ReadAllLines(1), std::vector<std::string>{Padded("eins")});
        CloseTextFile(1);
        ReleaseLock(holder);
    }
}

}  // namespace
