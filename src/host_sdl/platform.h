// SPDX-License-Identifier: GPL-2.0-or-later
// What the desktop host does differently on each system, beside the
// process (sdl_process.h), the user's environment (user_environment.h) and
// the small files (small_files.h), whose Windows forms are in
// platform_windows.cpp too. Paths are UTF-8 on every system.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "host_common/config_paths.h"

// --version's platform: the system and the machine ("Linux x86_64",
// "Windows x86_64 10.0.19045").
std::string PlatformName();

// "" when the path names a directory, else why it does not.
std::string PlatformDirectoryProblem(const std::string& path);

// True for a path that does not depend on the working directory.
bool PlatformAbsolutePath(std::string_view path);

// The local time of the moment.
std::tm PlatformLocalTime(std::time_t moment);

// What separates a path's names where the host joins them itself.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// The settings file when the command line names none; "" when there is no
// place for one.
std::string PlatformSettingsPath(const UserEnvironment& environment);

// Where the screenshots go; "" when there is no place for them.
std::string PlatformScreenshotDirectory(const UserEnvironment& environment);

// Where the games are kept when the command line names no place; "" when
// there is none.
std::string PlatformReplayDirectory();

// Makes the file, empty, unless a name is already there: 0, EEXIST or the
// error that kept it from being made.
int PlatformCreateNewFile(const std::string& path);

// The folder of the pages beside the program's own folder (which ends in a
// separator): the installed layout's ../share/zirk/, the folder itself on
// Windows.
std::string PlatformPagesBesideProgram(std::string_view programDirectory);
