// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/replay_files.h"

// The files' own calls on Windows are in platform_windows.cpp.
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

#ifndef _WIN32
// Names, writes, prunes and reads the replay files; the naming half serves every system, the file
// calls here are the POSIX ones. A write goes to a temporary file, is flushed, and then gets its
// final name, numbered when the plain one is taken. Pruning sorts the names that pass the
// kept-name check and removes from the front, so it relies on the stamp's fixed-width layout.
// Reading checks the opened file before its text goes to the replay parser. Failures come back as
// text in the results, except in pruning, which just lists what it removed.
std::string Why(int error) { return std::strerror(error); }

// Each directory of the path, made when missing.
int MakeDirectories(const std::string& path) {
    // The search starts at 1 to skip a leading slash: "/a/b" makes "/a", then "/a/b", and the
    // round without a further slash is the last.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // EEXIST also comes back when a plain file has the name, which is why the whole path is
        // checked with stat after the loop.
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return errno;
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

// Returns 0 or an errno value. write may take just part of the text, so the loop goes on from what
// was taken, and a signal's interruption is retried.
int WriteAll(int descriptor, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(descriptor, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += size_t(wrote);
    }
    return 0;
}

#endif

// Numbers below 2 leave the name alone; 2 turns "a.zrp" into "a-2.zrp". The name must contain a
// dot.
[[maybe_unused]] std::string WithNumber(const std::string& name, int number) {
    if (number < 2) return name;
    const size_t dot = name.rfind('.');
    return name.substr(0, dot) + "-" + std::to_string(number) + name.substr(dot);
}

bool AllDigits(const std::string& text, size_t from, size_t count) {
    // An empty run is refused, so a name with nothing where its total belongs does not pass.
    if (count == 0 || from + count > text.size()) return false;
    return std::all_of(text.begin() + long(from), text.begin() + long(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string DefaultReplayDirectory(const char* xdgDataHome, const char* home) {
    // An unset, empty or relative value fails this test and the home directory is tried next.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/zirk/replays";
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/zirk/replays";
    return "";
}

std::string ReplayFileName(const std::tm& local, int64_t total) {
    char stamp[32];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 202401. The zero padding
    // makes the order of names the order of local times.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string("zirk-") + stamp + "-" + std::to_string(total) + ".zrp";
}

bool IsKeptReplayName(const std::string& name) {
    // zirk- 8 digits - 6 digits - digits [- digits] .zrp
    constexpr size_t kTotalAt = 5 + 8 + 1 + 6 + 1;
    // The total starts at index 21, and one digit plus ".zrp" makes 26 the shortest length. This
    // check comes first, so the fixed indexes below stay inside the name.
    if (name.size() < kTotalAt + 5 || name.rfind("zirk-", 0) != 0) return false;
    if (!AllDigits(name, 5, 8) || name[13] != '-' || !AllDigits(name, 14, 6) || name[20] != '-') return false;
    if (name.compare(name.size() - 4, 4, ".zrp") != 0) return false;
    const std::string rest = name.substr(kTotalAt, name.size() - 4 - kTotalAt);
    const size_t dash = rest.find('-');
    // Without a dash the rest is the total alone, as in "1500"; "1500-2" must have digits on both
    // sides.
    if (dash == std::string::npos) return AllDigits(rest, 0, rest.size());
    return AllDigits(rest, 0, dash) && AllDigits(rest, dash + 1, rest.size() - dash - 1);
}

#ifndef _WIN32
ReplayWriteResult WriteReplayFile(const std::string& directory, const std::string& name,
                                  const std::string& text) {
    ReplayWriteResult result;
    if (const int error = MakeDirectories(directory); error != 0) {
        result.error = directory + ": " + Why(error);
        return result;
    }
    // Unique among this program's writes and every other program's.
    static std::atomic<unsigned> counter{0};
    // The leading dot and the ".tmp" ending keep a leftover from passing IsKeptReplayName. It lies
    // in the target directory because link and rename do not cross file systems.
    const std::string temp =
        directory + "/." + name + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
    const int descriptor = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        result.error = temp + ": " + Why(errno);
        return result;
    }
    int error = WriteAll(descriptor, text);
    // The data must reach the disk before the final name exists, or a crash could leave that name
    // on an incomplete file.
    if (error == 0 && fsync(descriptor) != 0) error = errno;
    // close can report a late write error; it counts unless an earlier one is already held.
    if (close(descriptor) != 0 && error == 0) error = errno;
    if (error != 0) {
        unlink(temp.c_str());
        result.error = temp + ": " + Why(error);
        return result;
    }
    // A link fails where the name is taken, where a rename would replace it.
    for (int number = 1; number < 1000; ++number) {
        const std::string path = directory + "/" + WithNumber(name, number);
        if (link(temp.c_str(), path.c_str()) == 0) {
            result.path = path;
            break;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: the name is looked at first.
        if ((errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP) && access(path.c_str(), F_OK) != 0 &&
            rename(temp.c_str(), path.c_str()) == 0) {
            result.path = path;
            break;
        }
        result.error = path + ": " + Why(errno);
        break;
    }
    // After a link this drops the second name of the same file; after a rename the name is already
    // gone and the failure does not matter.
    unlink(temp.c_str());
    if (result.path.empty() && result.error.empty())
        result.error = directory + ": every name for the game is taken";
    if (!result.error.empty()) return result;
    // The new name itself on the disk.
    const int folder = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The replay is already in place, so a failure to open or flush the directory is not reported.
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return result;
}

std::vector<std::string> KeepNewestReplays(const std::string& directory, size_t keep) {
    std::vector<std::string> names;
    std::vector<std::string> removed;
    DIR* folder = opendir(directory.c_str());
    if (folder == nullptr) return removed;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (IsKeptReplayName(name)) names.push_back(name);
    }
    closedir(folder);
    if (names.size() <= keep) return removed;
    // The name's date and time first, then the total: the oldest first.
    std::sort(names.begin(), names.end());
    // With 203 names and keep at 200, i runs from 0 to 2. Adding keep to i avoids an unsigned
    // subtraction.
    for (size_t i = 0; i + keep < names.size(); ++i) {
        // A file already gone, perhaps pruned by another program, counts as removed.
        if (unlink((directory + "/" + names[i]).c_str()) == 0 || errno == ENOENT) removed.push_back(names[i]);
    }
    return removed;
}

ReplayReadResult ReadReplayFile(const std::string& path) {
    ReplayReadResult result;
    auto fail = [&](const std::string& what) {
        result.ok = false;
        result.error = path + ": " + what;
        return result;
    };
    // Never waits: not for a FIFO's writer, not for a terminal.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return fail(Why(errno));
    struct stat status {};
    // Asking the descriptor, not the path, ties these checks to the very file that is read, even
    // if the name is replaced meanwhile.
    if (fstat(descriptor, &status) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        close(descriptor);
        return fail(Why(error));
    }
    if (!S_ISREG(status.st_mode)) {
        close(descriptor);
        return fail(S_ISDIR(status.st_mode) ? "a directory, not a replay file" : "not a regular file");
    }
    if (uint64_t(status.st_size) > kReplayMaxTextBytes) {
        close(descriptor);
        return fail("too large for a replay (" + std::to_string(status.st_size) + " bytes, at most " +
                    std::to_string(kReplayMaxTextBytes) + ")");
    }
    if (status.st_size == 0) {
        close(descriptor);
        return fail("empty, not a replay");
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            close(descriptor);
            return fail(Why(error));
        }
        if (got == 0) break;
        // The size is checked after each append, so text exceeds the limit by at most one buffer
        // before the read is given up.
        text.append(buffer, size_t(got));
        // A file that grew while it was read.
        if (text.size() > kReplayMaxTextBytes) {
            close(descriptor);
            return fail("too large for a replay");
        }
    }
    close(descriptor);
    result = ReplayFromText(text);
    // The parser's message does not go through fail, so the path is put in front here.
    if (!result.ok) result.error = path + ": " + result.error;
    return result;
}
#endif  // _WIN32
