// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's disk on Windows: what a page's open comes to for each kind
// of name, UTF-8 names, paths past the old 260-character limit, and the
// locks of other programs.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_common/png_writer.h"
#include "services/disk.h"
#include "services/run_time_error.h"

namespace {

// Converts in two calls: the first only asks for the length, the second fills a string of that
// size. The byte count is passed explicitly, so no terminator is counted, and an empty name gives
// an empty string.
std::wstring Wide(const std::string& utf8) {
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), count);
    return wide;
}

// The fixtures are made through the \\?\ form, independent of the code
// under test.
std::wstring Verbatim(const std::string& absolute) {
    std::wstring name = Wide(absolute);
    for (wchar_t& c : name) {
        if (c == L'/') c = L'\\';
    }
    return L"\\\\?\\" + name;
}

void MakeFolder(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryW(Verbatim(path).c_str(), nullptr)) << path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // CREATE_NEW fails when the name already exists, so a leftover file stops the fixture instead
    // of being overwritten.
    const HANDLE file = CreateFileW(Verbatim(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    // The leading :: is needed: inside this namespace the plain name finds the helper itself, not
    // the Win32 call.
    ASSERT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

// The whole file through the disk, in reads of a few bytes.
std::string ReadAll(const std::string& path, DiskStatus& status) {
    // A failed open returns an empty string with nothing to close. Otherwise status ends up as
    // that of the last read, so a caller's check of status.error covers the reading as well as the
    // open.
    DiskFile file;
    status = DiskOpenForReading(path, file);
    std::string bytes;
    if (status.error != 0) return bytes;
    // Small on purpose, so that even short fixtures take several reads: 19 bytes come as 5, 5, 5
    // and 4 when each read fills the buffer, and a read of 0 then ends the loop.
    unsigned char buffer[5];
    size_t got = 0;
    do {
        status = DiskRead(file, buffer, sizeof buffer, got);
        bytes.append(reinterpret_cast<const char*>(buffer), got);
    } while (status.error == 0 && got > 0);
    DiskClose(file);
    return bytes;
}

class WindowsDisk : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1];
        ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
        char narrow[4 * MAX_PATH];
        WideCharToMultiByte(CP_UTF8, 0, temp, -1, narrow, sizeof narrow, nullptr, nullptr);
        // GetTempPathW ends its result with a backslash, so none is added. Process id and test
        // name keep runs side by side out of each other's folders.
        root_ = std::string(narrow) + "zirk-disk-" + std::to_string(GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        MakeFolder(root_);
    }
    void TearDown() override {
        // Deepest first: every name made under the root, in reverse.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            // DeleteFileW fails on a folder, which then goes to RemoveDirectoryW. That removes
            // only empty folders, hence the reverse order.
            if (!DeleteFileW(Verbatim(*it).c_str())) RemoveDirectoryW(Verbatim(*it).c_str());
        }
        RemoveDirectoryW(Verbatim(root_).c_str());
    }
    // Makes one level only, so the parent must exist already. The name is relative to the root and
    // may hold several steps joined by backslashes.
    std::string Folder(const std::string& name) {
        const std::string path = root_ + "\\" + name;
        MakeFolder(path);
        made_.push_back(path);
        return path;
    }
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = root_ + "\\" + name;
        WriteFile(path, bytes);
        made_.push_back(path);
        return path;
    }

    std::string root_;
    // Full paths in the order they were made, parents before their contents; TearDown depends on
    // that order.
    std::vector<std::string> made_;
};

// The \r\n pairs and the final \x1a must come back unchanged; a text-mode read would fold the
// pairs and take \x1a as the end of the file.
TEST_F(WindowsDisk, ReadsAFileWholeAndNamesThatCannotBeReadFailAsOnOtherSystems) {
    const std::string page = File("hilfe.dat", "Zeile 1\r\nZeile 2\r\n\x1a");
    Folder("ordner.dat");
    DiskStatus status;
    EXPECT_EQ(ReadAll(page, status), "Zeile 1\r\nZeile 2\r\n\x1a");
    EXPECT_EQ(status.error, 0);

    struct Case {
        std::string path;
        int16_t error;
        const char* reason;  // nullptr: the system's own words, whatever they are
        bool exists;
    };
    // Windows has separate error codes for a missing file and a missing folder on the way; both
    // must arrive as kErrorFileNotFound.
    const Case cases[] = {
        {root_ + "\\fehlt.dat", kErrorFileNotFound, nullptr, false},
        {root_ + "\\fehlt\\hilfe.dat", kErrorFileNotFound, nullptr, false},
        {page + "\\hilfe.dat", kErrorFileNotFound, nullptr, false},  // through a file, not a folder
        {root_ + "\\ordner.dat", kErrorPathAccess, "is a directory", true},
        {"NUL", kErrorPathAccess, "is not a regular file", true},
    };
    for (const Case& c : cases) {
        DiskFile file;
        status = DiskOpenForReading(c.path, file);
        EXPECT_EQ(status.error, c.error) << c.path;
        EXPECT_EQ(status.path, c.path);
        EXPECT_EQ(file.handle, -1) << c.path;
        if (c.reason != nullptr) {
            EXPECT_EQ(status.reason, c.reason) << c.path;
        } else {
            // One line of text, without the system's line end.
            EXPECT_FALSE(status.reason.empty()) << c.path;
            EXPECT_EQ(status.reason.find_first_of("\r\n"), std::string::npos) << status.reason;
        }
        // NUL is tested for its open only; its exists value is not compared.
        if (c.path != "NUL") {
            EXPECT_EQ(DiskNameExists(c.path), c.exists) << c.path;
        }
    }
}

TEST_F(WindowsDisk, NamesAreUtf8BothWays) {
    const std::string folder = Folder("J\xc3\xbcrgen M\xc3\xbcller \xe2\x82\xac");
    // The literal is split before "e.dat" because \x9f would otherwise take the e as another hex
    // digit. The contents are not valid UTF-8, which shows that only names are converted.
    File(
        "J\xc3\xbcrgen M\xc3\xbcller \xe2\x82\xac\\Stra\xc3\x9f"
        "e.dat",
        "\xe4\xf6\xfc");
    DiskStatus status;
    EXPECT_EQ(ReadAll(folder + "/Stra\xc3\x9f"
                               "e.dat",
                      status),
              "\xe4\xf6\xfc");
    EXPECT_EQ(status.error, 0) << status.reason;
    const std::vector<std::string> names = DiskDirectoryNames(folder);
    EXPECT_NE(std::find(names.begin(), names.end(),
                        "Stra\xc3\x9f"
                        "e.dat"),
              names.end());
    EXPECT_TRUE(DiskNameExists(folder + "\\Stra\xc3\x9f"
                                        "e.dat"));
    // A screenshot in a folder of such a name: libpng's own open would take
    // the name in the system's code page.
    const uint8_t indices[4] = {0, 1, 1, 0};
    const PngColour palette[2] = {{0, 0, 0}, {255, 255, 255}};
    const std::string picture = folder + "\\Bild \xc3\xa4.png";
    ASSERT_EQ(WriteIndexedPng(picture, 2, 2, indices, palette, 2), "");
    // This file was not made through File, so it is recorded by hand; otherwise its folder would
    // not be empty at TearDown and would stay behind.
    made_.push_back(picture);
    EXPECT_EQ(ReadAll(picture, status).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(WindowsDisk, PathsLongerThanTheOldLimitWork) {
    std::string relative;
    std::string folder;
    // Each pass makes one folder inside the last. Six names of 60 characters and five separators
    // give 365 characters before the root is added.
    for (int level = 0; level < 6; ++level) {
        relative += (level == 0 ? "" : "\\") + std::string(60, static_cast<char>('a' + level));
        folder = Folder(relative);
    }
    const std::string page = File(relative + "\\hilfe.dat", "lang");
    ASSERT_GT(page.size(), 360u);
    // As the program forms it: forward slashes, and a ".." step on the way.
    std::string forward = folder + "\\..\\" + relative.substr(relative.rfind('\\') + 1) + "/hilfe.dat";
    for (char& c : forward) {
        if (c == '\\') c = '/';
    }
    DiskStatus status;
    EXPECT_EQ(ReadAll(forward, status), "lang");
    EXPECT_EQ(status.error, 0) << status.reason;
    EXPECT_TRUE(DiskNameExists(forward));
    EXPECT_FALSE(DiskNameExists(folder + "/fehlt.dat"));
    const std::vector<std::string> names = DiskDirectoryNames(folder);
    EXPECT_NE(std::find(names.begin(), names.end(), "hilfe.dat"), names.end());
}

// The test plays the other program itself: share modes and range locks work per handle, so a
// second handle in the same process conflicts just the same.
TEST_F(WindowsDisk, AFileAnotherProgramHoldsOrLocksIsError70) {
    const std::string page = File("hilfe.dat", "Zeile\r\n");
    struct Case {
        const char* what;
        DWORD share;  // how the other program opened it
        bool lockRange;
    };
    const Case cases[] = {
        {"opened without sharing", 0, false},
        {"opened for writing only", FILE_SHARE_WRITE, false},
        {"a byte range locked", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    };
    for (const Case& c : cases) {
        const HANDLE other = CreateFileW(Verbatim(page).c_str(), GENERIC_READ | GENERIC_WRITE, c.share,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE) << c.what;
        OVERLAPPED start{};
        if (c.lockRange) {
            // Locks one byte at offset 0, taken from the zeroed start. The share mode lets others
            // read here, yet the error is expected from the open already, not from a later read.
            ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &start)) << c.what;
        }
        DiskFile file;
        const DiskStatus status = DiskOpenForReading(page, file);
        EXPECT_EQ(status.error, kErrorPermissionDenied) << c.what;
        EXPECT_FALSE(status.reason.empty()) << c.what;
        EXPECT_EQ(file.handle, -1) << c.what;
        if (c.lockRange) UnlockFileEx(other, 0, 1, 0, &start);
        // Must come before the read below, since the handle's share mode holds until it is closed.
        CloseHandle(other);
        // Free again, it reads.
        DiskStatus again;
        EXPECT_EQ(ReadAll(page, again), "Zeile\r\n") << c.what;
    }
}

}  // namespace
