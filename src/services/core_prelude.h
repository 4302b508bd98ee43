// SPDX-License-Identifier: GPL-2.0-or-later
// Read first in every file of the platform-free code (the build puts it in
// front of each one with -include), the machine's disk too: it reaches the
// file system through the host (services/host.h).
//
// The standard headers the core may use come first, so that their own uses
// of the names below are read before the names are poisoned; a standard
// header the core begins to use belongs in this list, or it may meet a
// poisoned name inside itself. Some of them bring the C library's
// declarations along (<string> reads <cstdio> and <cstdlib>, <mutex> reads
// <time.h>), which is why the calls are poisoned and not merely left
// undeclared: printing, files, the clock, the environment, processes and
// signals belong to the host, and a core file that names one does not
// compile. A poisoned name is refused as any identifier, a member or a
// local as well: such a thing takes another name (a fill's test is
// "passable", not "open"). The header check (cmake/check_core_headers.cmake)
// admits in the core only the standard headers read here.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <new>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// mingw-w64's <cstdio> makes these two macros for its _popen and _pclose;
// a macro cannot be poisoned, and the core names neither.
#ifdef _WIN32
#undef popen
#undef pclose
#endif

// Printing and the C library's files.
#pragma GCC poison printf fprintf vprintf vfprintf dprintf puts fputs putchar fputc putc fwrite perror
#pragma GCC poison scanf fscanf getchar fgetc getc fgets fread ungetc
#pragma GCC poison fopen freopen fdopen fclose fflush fseek ftell rewind remove rename tmpfile tmpnam popen \
    pclose
// The process, its environment and its signals.
#pragma GCC poison exit _Exit quick_exit atexit at_quick_exit abort getenv setenv unsetenv putenv system
#pragma GCC poison signal raise kill fork execl execlp execv execvp
// The clock and sleeping.
#pragma GCC poison time clock difftime mktime localtime localtime_r gmtime gmtime_r asctime ctime strftime
#pragma GCC poison timespec_get clock_gettime gettimeofday sleep usleep nanosleep
// POSIX files and directories.
#pragma GCC poison open openat creat read write close lseek pread pwrite stat fstat lstat access unlink
#pragma GCC poison mkdir rmdir chdir getcwd opendir readdir closedir fcntl flock ioctl mmap munmap pipe dup \
    dup2
// The machine has its own random generator.
#pragma GCC poison rand srand
