// SPDX-License-Identifier: GPL-2.0-or-later
// The file services of services/host.h on Windows, through the wide calls:
// a name is UTF-8 throughout (a folder with umlauts in the user's name
// works), and a path longer than the 260 characters the plain calls allow
// goes in the \\?\ form. The answers are the errno values the POSIX form
// gives, so the disk's rules are the same on both.
#include <windows.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "services/host.h"

namespace {

// A name that is no UTF-8 names no file.
bool Wide(std::string_view utf8, std::wstring& wide) {
    wide.clear();
    if (utf8.empty()) return true;
    const int size = static_cast<int>(utf8.size());
    const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (count <= 0) return false;
    wide.assign(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), count);
    return true;
}

std::string Utf8(const wchar_t* wide) {
    const int count = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (count <= 1) return {};
    std::string utf8(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), count, nullptr, nullptr);
    utf8.pop_back();  // the terminating zero
    return utf8;
}

// The name the wide calls are given. A long path goes in the \\?\ form,
// which has no length limit but takes the path as it is: separators as
// backslashes, no "." or ".." steps resolved (GetFullPathNameW does that
// first, against the working directory for a relative one).
bool SystemName(std::string_view path, std::wstring& name) {
    if (!Wide(path, name)) return false;
    if (name.size() < MAX_PATH - 12 || name.starts_with(L"\\\\?\\")) return true;
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) return true;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return true;
    full.resize(length);
    name = full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
    return true;
}

bool Locked(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

// The POSIX error for the system's: a plain absence, or a path through
// something that is no folder, is ENOENT as there.
int Errno(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EWOULDBLOCK;
        default:
            return EIO;
    }
}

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
            return Errno(code);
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
    if (!GetFileInformationByHandle(open->system, &info)) return Errno(GetLastError());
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
    return Errno(GetLastError());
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
        return code == ERROR_HANDLE_EOF ? 0 : Errno(code);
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
    return Locked(code) ? 0 : Errno(code);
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
    if (listing == INVALID_HANDLE_VALUE) return Errno(GetLastError());
    do {
        names.push_back(Utf8(entry.cFileName));
    } while (FindNextFileW(listing, &entry));
    const DWORD code = GetLastError();
    FindClose(listing);
    return code == ERROR_NO_MORE_FILES ? 0 : Errno(code);
}
