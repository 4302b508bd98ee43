// SPDX-License-Identifier: GPL-2.0-or-later
// Text files for the two pages: opened by number, read line by line in the
// page format (CR or CR LF line ends, NUL dropped, Ctrl-Z ends the file).
#include <cstddef>
#include <string>

#include "services/disk.h"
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
    DiskFile disk;
    std::string subject;    // what the file is to the user, for an error's line
    bool ended = false;     // the physical end or a Ctrl-Z has been met
    bool lineRead = false;  // a line has been read since the open
    size_t next = 0;        // next unread byte of the block
    size_t filled = 0;
    unsigned char block[kReadBlockBytes];
};

TextFile files[kHighestFileNumber + 1];

bool ValidNumber(int16_t fileNumber) { return fileNumber >= 1 && fileNumber <= kHighestFileNumber; }

TextFile& BoundFile(int16_t fileNumber) {
    if (!ValidNumber(fileNumber) || files[fileNumber].disk.handle < 0) RaiseRunTimeError(kErrorBadFileNumber);
    return files[fileNumber];
}

void RaiseIfFailed(const DiskStatus& status, const std::string& subject) {
    if (status.error != 0) RaiseRunTimeError(status.error, subject, status.path, status.reason);
}

void Refill(TextFile& file) {
    // A file of one endless line is read without a line end.
    HostKeepAlive();
    size_t got = 0;
    RaiseIfFailed(DiskRead(file.disk, file.block, sizeof file.block, got), file.subject);
    file.next = 0;
    file.filled = got;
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

void Release(TextFile& file) {
    DiskClose(file.disk);
    file.subject.clear();
    file.ended = false;
    file.lineRead = false;
    file.next = 0;
    file.filled = 0;
}

}  // namespace

void OpenTextFile(std::string_view fileName, int16_t fileNumber, std::string_view subject) {
    if (!ValidNumber(fileNumber)) RaiseRunTimeError(kErrorBadFileNumber);
    TextFile& file = files[fileNumber];
    Release(file);

    const std::string named(subject);
    RaiseIfFailed(DiskOpenForReading(fileName, file.disk), named);
    file.subject = named;
}

void ReadTextLine(int16_t fileNumber, std::string& line) {
    TextFile& file = BoundFile(fileNumber);
    if (PeekCharacter(file) == kNothingLeft) {
        RaiseRunTimeError(kErrorInputPastEnd, file.subject, file.disk.path,
                          file.lineRead ? "has no more lines" : "is empty");
    }
    file.lineRead = true;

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
