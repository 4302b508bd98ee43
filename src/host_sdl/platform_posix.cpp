// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host_sdl/replay_files.h"

#include "host_sdl/screenshot.h"

// Answers the host's questions about the system with POSIX calls, and leaves the settings,
// screenshot and replay locations to helpers that work from the user's environment. Nothing is
// kept between calls, so their order is free.
std::string PlatformName() {
    utsname names{};
    if (uname(&names) != 0) return "unknown platform";
    return std::string(names.sysname) + " " + names.machine;
}

// An empty answer means path is a directory; stat follows symbolic links, so a link to one passes
// too.
std::string PlatformDirectoryProblem(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::strerror(errno);
    return S_ISDIR(status.st_mode) ? "" : "not a directory";
}

bool PlatformAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::tm PlatformLocalTime(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

std::string PlatformSettingsPath(const UserEnvironment& environment) {
    return DefaultSettingsPath(environment);
}

std::string PlatformScreenshotDirectory(const UserEnvironment& environment) {
    return ScreenshotDirectoryFor(environment);
}

std::string PlatformReplayDirectory() {
    return DefaultReplayDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

int PlatformCreateNewFile(const std::string& path) {
    // O_EXCL makes the check and the creation one step: a name already there gives EEXIST and its
    // file stays untouched.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}

std::string PlatformPagesBesideProgram(std::string_view programDirectory) {
    // The directory must end in a slash: "/usr/bin/" gives "/usr/bin/../share/zirk/".
    return std::string(programDirectory) + "../share/zirk/";
}
