// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's disk on Windows: the same calls as disk.cpp through the
// wide Windows functions, so that a path is UTF-8 throughout (a folder with
// umlauts in the user's name works), and through the \\?\ form for a path
// longer than the 260 characters the plain calls allow.
#include "services/disk.h"

#ifdef _WIN32

#include <io.h>
#include <windows.h>

#include <fcntl.h>

#include <utility>

#include "services/run_time_error.h"

namespace {

DiskStatus Failed(int16_t error, std::string_view path, std::string reason) {
    return DiskStatus{error, std::string(path), std::move(reason)};
}

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), count);
    return wide;
}

std::string Utf8(const wchar_t* wide) {
    const int count = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (count <= 1) return {};
    std::string utf8(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), count, nullptr, nullptr);
    utf8.pop_back();  // the terminating zero
    return utf8;
}

// The name the wide calls are given. A long absolute path ("C:\..." or
// "\\server\share\...") goes in the \\?\ form, which has no length limit
// but takes the path as it is: separators as backslashes, no "." or ".."
// steps resolved (GetFullPathNameW does that first).
std::wstring SystemName(std::string_view path) {
    std::wstring name = Wide(path);
    if (name.size() < MAX_PATH - 12 || name.starts_with(L"\\\\?\\")) return name;
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) return name;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return name;
    full.resize(length);
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The system's own words for the error, without the line end it puts after
// them.
std::string SystemReason(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD length =
        FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? Utf8(text) : std::string();
    LocalFree(text);
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason.empty() ? "Windows error " + std::to_string(code) : reason;
}

// A plain absence: no such name, or a path through something that is no
// folder or no name at all.
bool Absent(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
           code == ERROR_BAD_PATHNAME || code == ERROR_DIRECTORY || code == ERROR_BAD_NETPATH ||
           code == ERROR_BAD_NET_NAME;
}

bool LockedCode(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

// A byte range another program has locked for itself; the open has
// already met a program that holds the whole file without sharing it.
bool LockedByAnotherProgram(HANDLE handle) {
    OVERLAPPED whole{};
    if (LockFileEx(handle, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole);
        return false;
    }
    return LockedCode(GetLastError());
}

HANDLE SystemHandle(const DiskFile& file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file.handle)); }

}  // namespace

DiskStatus DiskOpenForReading(std::string_view path, DiskFile& file) {
    DiskClose(file);
    // Shared for reading, writing and deleting, as a POSIX open is; a folder
    // opens too (the backup flag), so that it can be named as one.
    const HANDLE handle = CreateFileW(
        SystemName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        const int16_t error = Absent(code)       ? kErrorFileNotFound
                              : LockedCode(code) ? kErrorPermissionDenied
                                                 : kErrorPathAccess;
        return Failed(error, path, SystemReason(code));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
        CloseHandle(handle);
        return Failed(kErrorPathAccess, path, "is not a regular file");
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        return Failed(kErrorPathAccess, path, "is a directory");
    }
    if (LockedByAnotherProgram(handle)) {
        CloseHandle(handle);
        return Failed(kErrorPermissionDenied, path, SystemReason(ERROR_LOCK_VIOLATION));
    }
    // A C run-time descriptor owns the handle from here: DiskFile keeps an
    // int on every system.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return Failed(kErrorPathAccess, path, "has no free descriptor");
    }
    file.handle = descriptor;
    file.path = std::string(path);
    return DiskStatus{};
}

DiskStatus DiskRead(const DiskFile& file, unsigned char* buffer, size_t capacity, size_t& got) {
    got = 0;
    const DWORD wanted = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
    DWORD count = 0;
    if (!ReadFile(SystemHandle(file), buffer, wanted, &count, nullptr)) {
        const DWORD code = GetLastError();
        if (code == ERROR_HANDLE_EOF) return DiskStatus{};
        return Failed(kErrorDeviceIo, file.path, SystemReason(code));
    }
    got = count;
    return DiskStatus{};
}

void DiskClose(DiskFile& file) {
    if (file.handle >= 0) _close(file.handle);
    file.handle = -1;
    file.path.clear();
}

bool DiskNameExists(const std::string& path) {
    if (GetFileAttributesW(SystemName(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    // A folder on the way that cannot be searched holds no file for the
    // program, as on POSIX.
    const DWORD code = GetLastError();
    return !Absent(code) && code != ERROR_ACCESS_DENIED;
}

std::vector<std::string> DiskDirectoryNames(const std::string& directory) {
    std::vector<std::string> names;
    std::string pattern = directory.empty() ? std::string(".") : directory;
    if (pattern.back() != '/' && pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW entry{};
    const HANDLE listing = FindFirstFileExW(SystemName(pattern).c_str(), FindExInfoBasic, &entry,
                                            FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(Utf8(entry.cFileName));
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return names;
}

#endif  // _WIN32
