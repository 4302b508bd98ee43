// SPDX-License-Identifier: GPL-2.0-or-later
#include "services/disk.h"

// Windows has its own form of these calls, in disk_windows.cpp.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "services/run_time_error.h"

namespace {

DiskStatus Failed(int16_t error, std::string_view path, std::string reason) {
    return DiskStatus{error, std::string(path), std::move(reason)};
}

std::string SystemReason(int errorCode) { return std::strerror(errorCode); }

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

}  // namespace

DiskStatus DiskOpenForReading(std::string_view path, DiskFile& file) {
    DiskClose(file);
    // Not blocking, so that a FIFO under the name cannot hang the open;
    // nothing is read before the file is known to be a regular one.
    const std::string name(path);
    const int descriptor = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        const int code = errno;
        const bool absent = code == ENOENT || code == ENOTDIR;
        return Failed(absent ? kErrorFileNotFound : kErrorPathAccess, path, SystemReason(code));
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        const int code = errno;
        close(descriptor);
        return Failed(kErrorPathAccess, path, SystemReason(code));
    }
    if (!S_ISREG(info.st_mode)) {
        close(descriptor);
        return Failed(kErrorPathAccess, path,
                      S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file");
    }
    if (LockedByAnotherProgram(descriptor)) {
        close(descriptor);
        // The system's own words for a lock that cannot be had now.
        return Failed(kErrorPermissionDenied, path, SystemReason(EWOULDBLOCK));
    }
    file.handle = descriptor;
    file.path = name;
    return DiskStatus{};
}

DiskStatus DiskRead(const DiskFile& file, unsigned char* buffer, size_t capacity, size_t& got) {
    got = 0;
    ssize_t count;
    do {
        count = read(file.handle, buffer, capacity);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return Failed(kErrorDeviceIo, file.path, SystemReason(errno));
    got = static_cast<size_t>(count);
    return DiskStatus{};
}

void DiskClose(DiskFile& file) {
    if (file.handle >= 0) close(file.handle);
    file.handle = -1;
    file.path.clear();
}

bool DiskNameExists(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return true;
    // EACCES here means a directory on the way cannot be searched (the
    // name's own permissions do not matter to stat): nothing can be read
    // through it, so it holds no file for the program.
    return errno != ENOENT && errno != ENOTDIR && errno != EACCES;
}

std::vector<std::string> DiskDirectoryNames(const std::string& directory) {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) names.emplace_back(entry->d_name);
    closedir(listing);
    return names;
}

#endif  // _WIN32
