// SPDX-License-Identifier: GPL-2.0-or-later
#include "services/disk.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "services/host.h"
#include "services/run_time_error.h"

namespace {

DiskStatus Failed(int16_t error, std::string_view path, std::string reason) {
    return DiskStatus{error, std::string(path), std::move(reason)};
}

std::string SystemReason(int errorCode) { return std::strerror(errorCode); }

}  // namespace

DiskStatus DiskOpenForReading(std::string_view path, DiskFile& file) {
    DiskClose(file);
    const std::string name(path);
    int handle = -1;
    if (const int code = HostFileOpen(name, handle); code != 0) {
        const bool absent = code == ENOENT || code == ENOTDIR;
        return Failed(absent ? kErrorFileNotFound : kErrorPathAccess, path, SystemReason(code));
    }
    // Nothing is read before the file is known to be a regular one.
    HostFileFacts facts;
    if (const int code = HostFileFactsOf(handle, facts); code != 0) {
        HostFileClose(handle);
        return Failed(kErrorPathAccess, path, SystemReason(code));
    }
    if (facts.kind != HostFileKind::kRegular) {
        HostFileClose(handle);
        return Failed(kErrorPathAccess, path,
                      facts.kind == HostFileKind::kDirectory ? "is a directory" : "is not a regular file");
    }
    // Any other refusal of the lock (a file system without locks) leaves
    // the file readable, as it is.
    if (HostFileShareLock(handle) == EWOULDBLOCK) {
        HostFileClose(handle);
        // The system's own words for a lock that cannot be had now.
        return Failed(kErrorPermissionDenied, path, SystemReason(EWOULDBLOCK));
    }
    file.handle = handle;
    file.path = name;
    return DiskStatus{};
}

DiskStatus DiskRead(const DiskFile& file, unsigned char* buffer, size_t capacity, size_t& got) {
    got = 0;
    if (const int code = HostFileRead(file.handle, buffer, capacity, got); code != 0) {
        got = 0;
        return Failed(kErrorDeviceIo, file.path, SystemReason(code));
    }
    return DiskStatus{};
}

void DiskClose(DiskFile& file) {
    if (file.handle >= 0) HostFileClose(file.handle);
    file.handle = -1;
    file.path.clear();
}

bool DiskNameExists(const std::string& path) {
    const int code = HostNameLookup(path);
    // EACCES here means a directory on the way cannot be searched (the
    // name's own permissions do not matter to the lookup): nothing can be
    // read through it, so it holds no file for the program.
    return code != ENOENT && code != ENOTDIR && code != EACCES;
}

std::vector<std::string> DiskDirectoryNames(const std::string& directory) {
    std::vector<std::string> names;
    if (HostDirectoryNames(directory, names) != 0) names.clear();
    return names;
}
