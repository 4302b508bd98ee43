// SPDX-License-Identifier: GPL-2.0-or-later
// The file services of services/host.h on Windows, through the wide calls:
// a name is UTF-8 throughout (a folder with umlauts in the user's name
// works), and a path longer than the 260 characters the plain calls allow
// goes in the \\?\ form. The answers are the errno values the POSIX form
// gives, so the disk's rules are the same on both.
#include <windows.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "host_common/windows_text.h"
#include "services/host.h"

namespace {

bool Locked(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

// An open name. One another program holds without sharing it for reading
// is still "open" here, so that the disk learns what it is first and then
// meets the refusal where a POSIX lock would be refused: error 70, as on
// the other systems.
struct OpenName {
    HANDLE system = INVALID_HANDLE_VALUE;
    bool held = false;  // by another program; system is then no handle
    HostFileFacts facts;
    bool inUse = false;
};

std::mutex tableLock;
std::vector<OpenName> table;

OpenName* Find(int handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= table.size()) return nullptr;
    OpenName& entry = table[static_cast<size_t>(handle)];
    return entry.inUse ? &entry : nullptr;
}

int Keep(const OpenName& name) {
    const std::lock_guard<std::mutex> guard(tableLock);
    for (size_t slot = 0; slot < table.size(); ++slot) {
        if (!table[slot].inUse) {
            table[slot] = name;
            return static_cast<int>(slot);
        }
    }
    table.push_back(name);
    return static_cast<int>(table.size() - 1);
}

HostFileFacts FactsFromAttributes(DWORD attributes, DWORD high, DWORD low) {
    HostFileFacts facts;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        facts.kind = HostFileKind::kDirectory;
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) == 0) {
        facts.kind = HostFileKind::kRegular;
        facts.size = (static_cast<uint64_t>(high) << 32) | low;
    }
    return facts;
}

}  // namespace

int HostFileOpen(const std::string& path, int& handle) {
    handle = -1;
    std::wstring name;
    if (!SystemName(path, name)) return ENOENT;
    // Shared for reading, writing and deleting, as a POSIX open is; a folder
    // opens too (the backup flag), so that it can be named as one.
    const HANDLE system =
        CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    OpenName open;
    open.inUse = true;
    if (system == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!Locked(code) || !GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data))
            return ErrnoOf(code);
        open.held = true;
        open.facts = FactsFromAttributes(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow);
    } else {
        open.system = system;
    }
    handle = Keep(open);
    return 0;
}

int HostFileFactsOf(int handle, HostFileFacts& facts) {
    const std::lock_guard<std::mutex> guard(tableLock);
    const OpenName* open = Find(handle);
    if (open == nullptr) return EBADF;
    if (open->held) {
        facts = open->facts;
        return 0;
    }
    facts = HostFileFacts{};
    // A device (NUL, CON, a pipe) is no regular file.
    if (GetFileType(open->system) != FILE_TYPE_DISK) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(open->system, &info)) return ErrnoOf(GetLastError());
    facts = FactsFromAttributes(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow);
    return 0;
}

int HostFileShareLock(int handle) {
    const std::lock_guard<std::mutex> guard(tableLock);
    const OpenName* open = Find(handle);
    if (open == nullptr) return EBADF;
    if (open->held) return EWOULDBLOCK;
    // A byte range another program has locked for itself. Windows' locks
    // bind every reader, so the test lock is given back at once rather than
    // held: held, it would keep other programs from writing the page.
    OVERLAPPED whole{};
    if (LockFileEx(open->system, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        UnlockFileEx(open->system, 0, MAXDWORD, MAXDWORD, &whole);
        return 0;
    }
    return ErrnoOf(GetLastError());
}

int HostFileRead(int handle, unsigned char* buffer, size_t capacity, size_t& got) {
    got = 0;
    HANDLE system = INVALID_HANDLE_VALUE;
    {
        const std::lock_guard<std::mutex> guard(tableLock);
        const OpenName* open = Find(handle);
        if (open == nullptr) return EBADF;
        if (open->held) return EWOULDBLOCK;
        system = open->system;
    }
    const DWORD wanted = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
    DWORD count = 0;
    if (!ReadFile(system, buffer, wanted, &count, nullptr)) {
        const DWORD code = GetLastError();
        return code == ERROR_HANDLE_EOF ? 0 : ErrnoOf(code);
    }
    got = count;
    return 0;
}

void HostFileClose(int handle) {
    const std::lock_guard<std::mutex> guard(tableLock);
    OpenName* open = Find(handle);
    if (open == nullptr) return;
    if (!open->held) CloseHandle(open->system);
    *open = OpenName{};
}

int HostNameLookup(const std::string& path) {
    std::wstring name;
    if (!SystemName(path, name)) return ENOENT;
    if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return 0;
    const DWORD code = GetLastError();
    // A name another program holds is there all the same.
    return Locked(code) ? 0 : ErrnoOf(code);
}

int HostDirectoryNames(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    std::string pattern = directory.empty() ? std::string(".") : directory;
    if (pattern.back() != '/' && pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    std::wstring name;
    if (!SystemName(pattern, name)) return ENOENT;
    WIN32_FIND_DATAW entry{};
    const HANDLE listing =
        FindFirstFileExW(name.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
    do {
        names.push_back(Utf8(entry.cFileName));
    } while (FindNextFileW(listing, &entry));
    const DWORD code = GetLastError();
    FindClose(listing);
    return code == ERROR_NO_MORE_FILES ? 0 : ErrnoOf(code);
}
