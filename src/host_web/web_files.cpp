// SPDX-License-Identifier: GPL-2.0-or-later
// The file services of services/host.h on the page's own disk, which lives
// in the page's script (web_disk.js): the machine's disk reads the pages
// from there, and nothing goes through the C library's files.
#include <string>
#include <vector>

#include "services/host.h"

extern "C" {
// Each answers a negative error number when it fails.
int zirk_web_file_open(const char* path);
int zirk_web_file_kind(int handle);  // 0 a regular file, 1 a directory
double zirk_web_file_size(int handle);
int zirk_web_file_read(int handle, unsigned char* buffer, int capacity);
void zirk_web_file_close(int handle);
int zirk_web_name_lookup(const char* path);
// The names, each ended by a NUL, into the buffer; the bytes they need
// (more than capacity: nothing written).
int zirk_web_directory_names(const char* path, char* buffer, int capacity);
}

namespace {

// The page's disk answers in the C library's numbers.
int Failure(int answer) { return answer < 0 ? -answer : 0; }

constexpr int kLargestRead = 1 << 30;

}  // namespace

int HostFileOpen(const std::string& path, int& handle) {
    const int answer = zirk_web_file_open(path.c_str());
    handle = answer < 0 ? -1 : answer;
    return Failure(answer);
}

int HostFileFactsOf(int handle, HostFileFacts& facts) {
    const int kind = zirk_web_file_kind(handle);
    if (kind < 0) return -kind;
    facts.kind = kind == 0   ? HostFileKind::kRegular
                 : kind == 1 ? HostFileKind::kDirectory
                             : HostFileKind::kOther;
    facts.size = static_cast<uint64_t>(zirk_web_file_size(handle));
    return 0;
}

// Nothing but the program opens the page's files.
int HostFileShareLock(int /*handle*/) { return 0; }

int HostFileRead(int handle, unsigned char* buffer, size_t capacity, size_t& got) {
    const int answer = zirk_web_file_read(
        handle, buffer, capacity < kLargestRead ? static_cast<int>(capacity) : kLargestRead);
    got = answer < 0 ? 0 : static_cast<size_t>(answer);
    return Failure(answer);
}

void HostFileClose(int handle) { zirk_web_file_close(handle); }

int HostNameLookup(const std::string& path) { return Failure(zirk_web_name_lookup(path.c_str())); }

int HostDirectoryNames(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    const char* path = directory.empty() ? "." : directory.c_str();
    std::string buffer(256, '\0');
    int needed = zirk_web_directory_names(path, buffer.data(), static_cast<int>(buffer.size()));
    while (needed > static_cast<int>(buffer.size())) {
        buffer.assign(static_cast<size_t>(needed), '\0');
        needed = zirk_web_directory_names(path, buffer.data(), static_cast<int>(buffer.size()));
    }
    if (needed < 0) return -needed;
    for (size_t at = 0; at < static_cast<size_t>(needed);) {
        const size_t end = buffer.find('\0', at);
        names.emplace_back(buffer, at, end - at);
        at = end + 1;
    }
    return 0;
}
