// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's disk: the page files, on the host's file services
// (services/host.h). The run-time rules of a file are here (which error a
// refusal is, the path and the reason the user reads); the text files and
// the page search in the shell go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a disk call came to: error 0 when it succeeded, else the run-time
// error number it stands for, the path that was tried and the system's
// reason (its error text, or a plain statement such as "is a directory"
// where no system error lies behind the refusal).
struct DiskStatus {
    int16_t error = 0;
    std::string path;
    std::string reason;
};

// A file open for reading (the host's handle); handle -1 when none.
struct DiskFile {
    int handle = -1;
    std::string path;
};

// Opens a regular file for reading from its start: error 53 when it does
// not exist, 75 when it is no regular file or access is denied, 70 when
// another program holds a conflicting lock on it (its reason the system's
// text for EWOULDBLOCK). Never waits (a FIFO under the name cannot hang the
// open). The file keeps a shared lock until it is closed.
DiskStatus DiskOpenForReading(std::string_view path, DiskFile& file);
// Up to capacity bytes from where the last read ended; got is 0 at the
// end of the file. Error 57 when the device fails.
DiskStatus DiskRead(const DiskFile& file, unsigned char* buffer, size_t capacity, size_t& got);
// Closing a file that is not open does nothing.
void DiskClose(DiskFile& file);

// A name that is there, whether or not it can be read: false only for a
// plain absence (no such name, or a path through something that is no
// directory) and for a name behind a directory that cannot be searched.
bool DiskNameExists(const std::string& path);
// The names in the directory ("" for the working directory), in the order
// the system lists them; none when it cannot be listed.
std::vector<std::string> DiskDirectoryNames(const std::string& directory);
