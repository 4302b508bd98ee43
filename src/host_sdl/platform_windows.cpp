// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop host's Windows forms: platform.h, and the process, the user's
// environment and the small files, whose POSIX forms are sdl_process.cpp,
// user_environment.cpp and small_files.cpp. Every name goes through the
// wide calls as UTF-8.
#include <SDL.h>
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <filesystem>

#include "host_common/windows_text.h"
#include "host_sdl/platform.h"
#include "host_sdl/replay_files.h"
#include "host_sdl/sdl_process.h"
#include "host_sdl/small_files.h"
#include "host_sdl/user_environment.h"
#include "services/machine.h"

namespace {

constexpr int kShellSignalBase = 128;

volatile std::sig_atomic_t caughtSignal = 0;

std::string Variable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return "";
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return "";
    value.resize(length);
    return Utf8(value.c_str());
}

std::string KnownFolder(const KNOWNFOLDERID& folder) {
    wchar_t* path = nullptr;
    std::string utf8;
    if (SHGetKnownFolderPath(folder, KF_FLAG_CREATE, nullptr, &path) == S_OK) utf8 = Utf8(path);
    CoTaskMemFree(path);
    return utf8;
}

// The console's events as the signals a POSIX system sends: Ctrl+C and
// Ctrl+Break as SIGINT, the console's close, a logoff and a shutdown as
// SIGTERM. The first is remembered for the host's next poll; a second
// Ctrl+C takes the system's own way out.
BOOL WINAPI RememberConsoleEvent(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    if (caughtSignal != 0) return interrupt ? FALSE : TRUE;
    caughtSignal = interrupt ? SIGINT : SIGTERM;
    if (interrupt) return TRUE;
    // The system ends the process as soon as this returns: it waits here
    // while the game saves and ends (the system allows some five seconds).
    Sleep(4500);
    return TRUE;
}

bool StreamMissing(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

std::string ProblemOfCode(DWORD code) { return SystemReason(code); }

bool Missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// "" when path is missing or a regular file, else why it must stay as it is.
std::string ReplaceableProblem(const std::wstring& name, const std::string& path) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        return Missing(code) ? "" : "cannot look at " + path + ": " + ProblemOfCode(code);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return path + " is a directory";
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return path + " is not a regular file";
    return "";
}

bool WriteAll(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        const DWORD wanted = text.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(text.size());
        DWORD written = 0;
        if (!WriteFile(file, text.data(), wanted, &written, nullptr)) return false;
        text.remove_prefix(written);
    }
    return true;
}

}  // namespace

// Each folder of the path, made when missing.
std::string MakeFolders(const std::string& path) {
    std::wstring name;
    if (!SystemName(path, name)) return std::strerror(EILSEQ);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(name), error);
    if (error) return error.message();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return SystemReason(GetLastError());
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "" : std::strerror(ENOTDIR);
}

// ---- platform.h ------------------------------------------------------------

std::string PlatformName() {
    SYSTEM_INFO system{};
    GetNativeSystemInfo(&system);
    const char* machine = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64   ? "x86_64"
                          : system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64 ? "aarch64"
                                                                                          : "x86";
    std::string name = std::string("Windows ") + machine;
    // GetVersionEx tells a program without a manifest for the newest system
    // that it runs on Windows 8: the kernel's own call does not.
    using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto rtlGetVersion = ntdll != nullptr ? reinterpret_cast<RtlGetVersionCall>(reinterpret_cast<void*>(
                                                      GetProcAddress(ntdll, "RtlGetVersion")))
                                                : nullptr;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (rtlGetVersion != nullptr && rtlGetVersion(&version) == 0) {
        // Piece by piece: "." + a string makes GCC 12 report a memcpy
        // overlap that cannot happen (-Wrestrict).
        name += ' ';
        name += std::to_string(version.dwMajorVersion);
        name += '.';
        name += std::to_string(version.dwMinorVersion);
        name += '.';
        name += std::to_string(version.dwBuildNumber);
    }
    return name;
}

std::string PlatformDirectoryProblem(const std::string& path) {
    std::wstring name;
    if (!SystemName(path, name)) return std::strerror(EILSEQ);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::strerror(ErrnoOf(GetLastError()));
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "" : "not a directory";
}

bool PlatformAbsolutePath(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 2 && separator(path[0]) && separator(path[1]))
        return true;  // \\server\share, \\?\ too
    return path.size() >= 3 && std::iswalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           separator(path[2]);
}

std::tm PlatformLocalTime(std::time_t moment) {
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

// %APPDATA%\ZIRK\zirk.conf: the user's settings roam with the profile.
std::string PlatformSettingsPath(const UserEnvironment& /*environment*/) {
    std::string folder = Variable(L"APPDATA");
    if (!PlatformAbsolutePath(folder)) folder = KnownFolder(FOLDERID_RoamingAppData);
    return folder.empty() ? "" : folder + "\\ZIRK\\zirk.conf";
}

// %LOCALAPPDATA%\\ZIRK\\replays: many and large, they stay on this machine.
std::string PlatformReplayDirectory() {
    std::string folder = Variable(L"LOCALAPPDATA");
    if (!PlatformAbsolutePath(folder)) folder = KnownFolder(FOLDERID_LocalAppData);
    return folder.empty() ? "" : folder + "\\ZIRK\\replays";
}

std::string PlatformScreenshotDirectory(const UserEnvironment& /*environment*/) {
    const std::string pictures = KnownFolder(FOLDERID_Pictures);
    return pictures.empty() ? "" : pictures + "\\ZIRK";
}

int PlatformCreateNewFile(const std::string& path) {
    std::wstring name;
    if (!SystemName(path, name)) return EILSEQ;
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
    CloseHandle(file);
    return 0;
}

std::string PlatformPagesBesideProgram(std::string_view programDirectory) {
    return std::string(programDirectory);
}

// ---- sdl_process.h ---------------------------------------------------------

// A program of the window subsystem has no standard streams of its own:
// started from a console, it writes its lines into its parent's; from a
// pipe or a file (a test, a shortcut's redirection) it keeps those; a
// double-click gives it none, and its lines go nowhere.
void OpenMissingStandardDescriptors() {
    const bool outMissing = StreamMissing(STD_OUTPUT_HANDLE);
    const bool errMissing = StreamMissing(STD_ERROR_HANDLE);
    const bool inMissing = StreamMissing(STD_INPUT_HANDLE);
    if (!outMissing && !errMissing && !inMissing) return;
    const bool console = (outMissing || errMissing) && AttachConsole(ATTACH_PARENT_PROCESS);
    const char* output = console ? "CONOUT$" : "NUL";
    if (outMissing && std::freopen(output, "w", stdout) != nullptr)
        std::setvbuf(stdout, nullptr, _IOLBF, 4096);
    if (errMissing && std::freopen(output, "w", stderr) != nullptr) std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (inMissing) std::freopen("NUL", "r", stdin);
}

void InstallSignalHandlers() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SetConsoleCtrlHandler(RememberConsoleEvent, TRUE);
}

int CaughtSignal() { return caughtSignal; }

int ExitStatusForSignal(int signalNumber) { return kShellSignalBase + signalNumber; }

void EndOnCaughtSignal() {
    const int signalNumber = caughtSignal;
    if (signalNumber != 0) EndProgram(ExitStatusForSignal(signalNumber));
}

// ---- user_environment.h ----------------------------------------------------

// The profile folder stands for the home; the XDG variables mean nothing
// here (platform.h's paths are the system's own folders).
UserEnvironment UserEnvironmentOfProcess() {
    UserEnvironment environment;
    environment.home = Variable(L"USERPROFILE");
    if (environment.home.empty()) environment.home = KnownFolder(FOLDERID_Profile);
    return environment;
}

// ---- small_files.h ---------------------------------------------------------

bool ReadSmallRegularFile(const std::string& path, size_t maxBytes, std::string& content,
                          std::string& problem, bool& missing) {
    content.clear();
    missing = false;
    std::wstring name;
    if (!SystemName(path, name)) {
        missing = true;
        problem = std::strerror(EILSEQ);
        return false;
    }
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        missing = Missing(code);
        problem = ProblemOfCode(code);
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = true;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        problem = "not a regular file";
        ok = false;
    } else if (!GetFileInformationByHandle(file, &info)) {
        problem = ProblemOfCode(GetLastError());
        ok = false;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        problem = "a directory";
        ok = false;
    } else if (((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) > maxBytes) {
        problem = "longer than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    // The file may grow while it is read: never take more than the limit.
    if (ok) {
        content.resize(maxBytes + 1);
        size_t taken = 0;
        while (taken < content.size()) {
            const size_t room = content.size() - taken;
            DWORD got = 0;
            if (!ReadFile(file, content.data() + taken,
                          room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room), &got, nullptr)) {
                problem = ProblemOfCode(GetLastError());
                ok = false;
                break;
            }
            if (got == 0) break;
            taken += got;
        }
        content.resize(taken);
        if (ok && taken > maxBytes) {
            problem = "longer than " + std::to_string(maxBytes) + " bytes";
            ok = false;
        }
    }
    CloseHandle(file);
    if (!ok) content.clear();
    return ok;
}

std::string WriteFileAtomically(const std::string& path, const std::string& text) {
    std::wstring target;
    if (!SystemName(path, target)) return "cannot write " + path + ": " + std::strerror(EILSEQ);
    std::string problem = ReplaceableProblem(target, path);
    if (!problem.empty()) return problem;
    const std::filesystem::path directory = std::filesystem::path(target).parent_path();
    if (!directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (error) {
            const std::u8string name =
                std::filesystem::path(std::u8string(path.begin(), path.end())).parent_path().u8string();
            return "cannot make " + std::string(name.begin(), name.end()) + ": " + error.message();
        }
    }
    const std::string temporaryPath = path + ".tmp-" + std::to_string(GetCurrentProcessId());
    const std::wstring temporary = target + L".tmp-" + std::to_wstring(GetCurrentProcessId());
    // A name left by a run that died is only a name: it is taken away, never
    // written through.
    DeleteFileW(temporary.c_str());
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "cannot write " + temporaryPath + ": " + ProblemOfCode(GetLastError());
    bool written = WriteAll(file, text);
    if (written) written = FlushFileBuffers(file) != 0;
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!written) {
        DeleteFileW(temporary.c_str());
        return "cannot write " + temporaryPath + ": " + ProblemOfCode(writeError);
    }
    // Something may have taken the file's place while it was written.
    problem = ReplaceableProblem(target, path);
    if (!problem.empty()) {
        DeleteFileW(temporary.c_str());
        return problem;
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        DeleteFileW(temporary.c_str());
        return "cannot replace " + path + ": " + ProblemOfCode(code);
    }
    return "";
}

// ---- replay_files.h --------------------------------------------------------

ReplayWriteResult WriteReplayFile(const std::string& directory, const std::string& name,
                                  const std::string& text) {
    ReplayWriteResult result;
    if (const std::string problem = MakeFolders(directory); !problem.empty()) {
        result.error = directory + ": " + problem;
        return result;
    }
    static std::atomic<unsigned> counter{0};
    const std::string tempPath = directory + "\\." + name + "." + std::to_string(GetCurrentProcessId()) +
                                 "-" + std::to_string(counter++) + ".tmp";
    std::wstring temp;
    SystemName(tempPath, temp);
    const HANDLE file =
        CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result.error = tempPath + ": " + SystemReason(GetLastError());
        return result;
    }
    bool written = WriteAll(file, text) && FlushFileBuffers(file) != 0;
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!written) {
        DeleteFileW(temp.c_str());
        result.error = tempPath + ": " + SystemReason(writeError);
        return result;
    }
    // A move without MOVEFILE_REPLACE_EXISTING fails where the name is
    // taken: another program's game of the same second keeps its file.
    const size_t dot = name.rfind('.');
    for (int number = 1; number < 1000; ++number) {
        const std::string path =
            directory + "\\" +
            (number < 2 ? name : name.substr(0, dot) + "-" + std::to_string(number) + name.substr(dot));
        std::wstring target;
        SystemName(path, target);
        if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            result.path = path;
            break;
        }
        const DWORD code = GetLastError();
        if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) continue;
        result.error = path + ": " + SystemReason(code);
        break;
    }
    DeleteFileW(temp.c_str());
    if (result.path.empty() && result.error.empty())
        result.error = directory + ": every name for the game is taken";
    return result;
}

std::vector<std::string> KeepNewestReplays(const std::string& directory, size_t keep) {
    std::vector<std::string> names;
    std::vector<std::string> removed;
    std::wstring pattern;
    if (!SystemName(directory + "\\*", pattern)) return removed;
    WIN32_FIND_DATAW entry{};
    const HANDLE listing =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE) return removed;
    do {
        const std::string name = Utf8(entry.cFileName);
        if (IsKeptReplayName(name)) names.push_back(name);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    if (names.size() <= keep) return removed;
    // The name's date and time first, then the total: the oldest first.
    std::sort(names.begin(), names.end());
    for (size_t i = 0; i + keep < names.size(); ++i) {
        std::wstring name;
        SystemName(directory + "\\" + names[i], name);
        if (DeleteFileW(name.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) removed.push_back(names[i]);
    }
    return removed;
}

ReplayReadResult ReadReplayFile(const std::string& path) {
    ReplayReadResult result;
    std::string text;
    std::string problem;
    bool missing = false;
    if (!ReadSmallRegularFile(path, kReplayMaxTextBytes, text, problem, missing)) {
        result.ok = false;
        result.error =
            path + ": " +
            (problem == "a directory" ? "a directory, not a replay file"
             : problem.starts_with("longer than")
                 ? "too large for a replay (at most " + std::to_string(kReplayMaxTextBytes) + " bytes)"
                 : problem);
        return result;
    }
    if (text.empty()) {
        result.ok = false;
        result.error = path + ": empty, not a replay";
        return result;
    }
    result = ReplayFromText(text);
    if (!result.ok) result.error = path + ": " + result.error;
    return result;
}
