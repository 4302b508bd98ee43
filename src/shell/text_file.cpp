// SPDX-License-Identifier: GPL-2.0-or-later
// Text files for the two pages: opened by number, read line by line in the
// page format (CR or CR LF line ends, NUL dropped, Ctrl-Z ends the file).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "services/host.h"
#include "services/run_time_error.h"
#include "shell/text_pages.h"

namespace {

constexpr int kHighestFileNumber = 255;
// A line is read through this small block however long it is, so an
// overlong line or file never grows memory.
constexpr size_t kReadBlockBytes = 512;

constexpr unsigned char kNul = 0;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kCtrlZ = 26;
constexpr int kNothingLeft = -1;

struct TextFile {
    int descriptor = -1;
    bool ended = false;  // the physical end or a Ctrl-Z has been met
    size_t next = 0;     // next unread byte of the block
    size_t filled = 0;
    unsigned char block[kReadBlockBytes];
};

TextFile files[kHighestFileNumber + 1];

bool ValidNumber(int16_t fileNumber) { return fileNumber >= 1 && fileNumber <= kHighestFileNumber; }

TextFile& BoundFile(int16_t fileNumber) {
    if (!ValidNumber(fileNumber) || files[fileNumber].descriptor < 0) RaiseRunTimeError(kErrorBadFileNumber);
    return files[fileNumber];
}

void Refill(TextFile& file) {
    // A file of one endless line is read without a line end.
    HostKeepAlive();
    ssize_t got;
    do {
        got = read(file.descriptor, file.block, sizeof file.block);
    } while (got < 0 && errno == EINTR);
    if (got < 0) RaiseRunTimeError(kErrorDeviceIo);
    file.next = 0;
    file.filled = static_cast<size_t>(got);
    if (got == 0) file.ended = true;
}

// The next character that counts, left unread; kNothingLeft at the end of
// the file or at a Ctrl-Z. NUL bytes on the way are dropped.
int PeekCharacter(TextFile& file) {
    for (;;) {
        if (file.ended) return kNothingLeft;
        if (file.next == file.filled) {
            Refill(file);
            continue;
        }
        const unsigned char character = file.block[file.next];
        if (character == kNul) {
            ++file.next;
            continue;
        }
        // Nothing behind a Ctrl-Z is ever read.
        if (character == kCtrlZ) {
            file.ended = true;
            return kNothingLeft;
        }
        return character;
    }
}

// Takes the character PeekCharacter has just shown.
void TakeCharacter(TextFile& file) { ++file.next; }

// A conflicting lock of another program: a write lock on any byte (fcntl
// and open-file-description locks), or an exclusive flock.
bool LockedByAnotherProgram(int descriptor) {
    struct flock query {};
    query.l_type = F_RDLCK;
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 0;  // the whole file
    if (fcntl(descriptor, F_GETLK, &query) == 0 && query.l_type != F_UNLCK) return true;
    if (flock(descriptor, LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    flock(descriptor, LOCK_UN);
    return false;
}

void Release(TextFile& file) {
    if (file.descriptor >= 0) close(file.descriptor);
    file.descriptor = -1;
    file.ended = false;
    file.next = 0;
    file.filled = 0;
}

}  // namespace

void OpenTextFile(std::string_view fileName, int16_t fileNumber) {
    if (!ValidNumber(fileNumber)) RaiseRunTimeError(kErrorBadFileNumber);
    TextFile& file = files[fileNumber];
    Release(file);

    // Not blocking, so that a FIFO under the page's name cannot hang the
    // open; nothing is read before the file is known to be a regular one.
    const std::string path(fileName);
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ENOTDIR) RaiseRunTimeError(kErrorFileNotFound);
        RaiseRunTimeError(kErrorPathAccess);
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A directory, FIFO or device is no page.
        close(descriptor);
        RaiseRunTimeError(kErrorPathAccess);
    }
    if (LockedByAnotherProgram(descriptor)) {
        close(descriptor);
        RaiseRunTimeError(kErrorPermissionDenied);
    }
    file.descriptor = descriptor;
}

void ReadTextLine(int16_t fileNumber, std::string& line) {
    TextFile& file = BoundFile(fileNumber);
    if (PeekCharacter(file) == kNothingLeft) RaiseRunTimeError(kErrorInputPastEnd);

    line.assign(kPageLineLength, ' ');
    size_t length = 0;
    // A LF never ends a line, and a CR right behind it stays in the text
    // too; any other CR ends the line.
    bool afterKeptLineFeed = false;
    for (int character = PeekCharacter(file); character != kNothingLeft; character = PeekCharacter(file)) {
        TakeCharacter(file);
        if (character == kCarriageReturn && !afterKeptLineFeed) {
            if (PeekCharacter(file) == kLineFeed) TakeCharacter(file);
            return;
        }
        afterKeptLineFeed = (character == kLineFeed);
        // Beyond the 80th character a line is only read to be skipped.
        if (length < line.size()) line[length++] = static_cast<char>(character);
    }
}

bool AtEndOfFile(int16_t fileNumber) { return PeekCharacter(BoundFile(fileNumber)) == kNothingLeft; }

void CloseTextFile(int16_t fileNumber) {
    if (ValidNumber(fileNumber)) Release(files[fileNumber]);
}

void CloseAllTextFiles() {
    for (TextFile& file : files) Release(file);
}
