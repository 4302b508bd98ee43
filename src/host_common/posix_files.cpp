// SPDX-License-Identifier: GPL-2.0-or-later
// The file services of services/host.h on a POSIX system, for every host
// that has one (the desktop, the headless and the null host).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "services/host.h"

namespace {

HostFileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return HostFileKind::kRegular;
    if (S_ISDIR(mode)) return HostFileKind::kDirectory;
    return HostFileKind::kOther;
}

}  // namespace

int HostFileOpen(const std::string& path, int& handle) {
    handle = -1;
    // Not blocking, so that a FIFO under the name cannot hang the open.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return errno;
    handle = descriptor;
    return 0;
}

int HostFileFactsOf(int handle, HostFileFacts& facts) {
    struct stat info {};
    if (fstat(handle, &info) != 0) return errno;
    facts.kind = KindOf(info.st_mode);
    facts.size = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    return 0;
}

int HostFileShareLock(int handle) {
    // A write lock of another program on any byte (fcntl and
    // open-file-description locks) conflicts with reading.
    struct flock query {};
    query.l_type = F_RDLCK;
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 0;  // the whole file
    if (fcntl(handle, F_GETLK, &query) == 0 && query.l_type != F_UNLCK) return EWOULDBLOCK;
    // So does an exclusive flock; the shared one goes with the descriptor.
    if (flock(handle, LOCK_SH | LOCK_NB) != 0) return errno;
    return 0;
}

int HostFileRead(int handle, unsigned char* buffer, size_t capacity, size_t& got) {
    got = 0;
    ssize_t count;
    do {
        count = read(handle, buffer, capacity);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return errno;
    got = static_cast<size_t>(count);
    return 0;
}

void HostFileClose(int handle) {
    if (handle >= 0) close(handle);
}

int HostNameLookup(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? 0 : errno;
}

int HostDirectoryNames(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) return errno;
    // The end of the listing and a failure look alike but for errno.
    int code = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(listing);
        if (entry == nullptr) {
            code = errno;
            break;
        }
        names.emplace_back(entry->d_name);
    }
    closedir(listing);
    return code;
}
