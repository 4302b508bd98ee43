// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the page reader as a page file and checks every
// line against a plain in-memory reading of the same format: the reader
// streams through small blocks and looks ahead for the end, the reference
// cuts the whole input at its first Ctrl-Z, drops the NULs and splits it.
// Beside that, no line may be longer or shorter than 80 characters, 62 may
// come only from the first read, and the end test must never promise a line
// that is not there.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/run_time_error.h"
#include "shell/text_pages.h"
#include "test_support.h"

namespace {

constexpr int16_t kFileNumber = 1;

[[noreturn]] void Fail(const char* what, size_t lineIndex) {
    std::fprintf(stderr, "page reader: %s (line %zu)\n", what, lineIndex);
    std::abort();
}

// The page file lives in memory; the reader opens it by name like any file.
struct PageFile {
    int descriptor = -1;
    std::string path;
};

const PageFile& ScratchFile() {
    static const PageFile file = [] {
        PageFile made;
        made.descriptor = memfd_create("zirk-page", 0);
        if (made.descriptor < 0) Fail("memfd_create failed", 0);
        made.path = "/proc/self/fd/" + std::to_string(made.descriptor);
        return made;
    }();
    return file;
}

void Fill(const PageFile& file, const uint8_t* data, size_t size) {
    if (ftruncate(file.descriptor, 0) != 0) Fail("ftruncate failed", 0);
    size_t written = 0;
    while (written < size) {
        const ssize_t step =
            pwrite(file.descriptor, data + written, size - written, static_cast<off_t>(written));
        if (step <= 0) Fail("pwrite failed", 0);
        written += static_cast<size_t>(step);
    }
}

std::vector<std::string> ReferenceLines(const uint8_t* data, size_t size) {
    std::string text;
    for (size_t i = 0; i < size && data[i] != 26; ++i) {
        if (data[i] != 0) text.push_back(static_cast<char>(data[i]));
    }
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        std::string line;
        bool afterKeptLineFeed = false;
        while (i < text.size()) {
            const char character = text[i++];
            if (character == '\r' && !afterKeptLineFeed) {
                if (i < text.size() && text[i] == '\n') ++i;
                break;
            }
            afterKeptLineFeed = character == '\n';
            line.push_back(character);
        }
        line.resize(kPageLineLength, ' ');
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PageFile& file = ScratchFile();
    Fill(file, data, size);
    const std::vector<std::string> expected = ReferenceLines(data, size);

    OpenTextFile(file.path, kFileNumber);
    size_t count = 0;
    std::string line;
    const int16_t error = ErrorOf([&] {
        // As the page reads: a line, then the end test.
        do {
            ReadTextLine(kFileNumber, line);
            if (line.size() != static_cast<size_t>(kPageLineLength)) Fail("line not 80 characters", count);
            if (count >= expected.size()) Fail("more lines than the file holds", count);
            if (line != expected[count]) Fail("line differs from the reference", count);
            ++count;
        } while (!AtEndOfFile(kFileNumber));
    });
    if (error != 0) {
        if (error != kErrorInputPastEnd) Fail("unexpected run-time error", count);
        if (count != 0) Fail("error 62 after the end test said more was there", count);
    }
    if (count != expected.size()) Fail("lines missing", count);

    // At the end every further read is error 62, and stays so.
    for (int again = 0; again < 2; ++again) {
        const int16_t atEnd = ErrorOf([&] { ReadTextLine(kFileNumber, line); });
        if (atEnd == 0) Fail("read past the end", count);
        if (atEnd != kErrorInputPastEnd) Fail("unexpected run-time error at the end", count);
        if (!AtEndOfFile(kFileNumber)) Fail("end test false at the end", count);
    }
    CloseTextFile(kFileNumber);
    return 0;
}
