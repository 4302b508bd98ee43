// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL host's process set-up: closed standard descriptors are put on
// /dev/null, SIGINT, SIGTERM and SIGHUP are remembered for the host to end the
// program with 128 + the signal, a second one ends it at once, and SIGPIPE
// is ignored. Each runs in a child process of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "host_sdl/sdl_process.h"

namespace {

bool OnDevNull(int descriptor) {
    struct stat seen {};
    struct stat null {};
    return fstat(descriptor, &seen) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(seen.st_mode) &&
           seen.st_rdev == null.st_rdev;
}

[[noreturn]] void RepairClosedDescriptors() {
    close(STDIN_FILENO);
    close(STDERR_FILENO);
    OpenMissingStandardDescriptors();
    const bool repaired = OnDevNull(STDIN_FILENO) && OnDevNull(STDERR_FILENO) &&

                          (fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDONLY &&
                          (fcntl(STDERR_FILENO, F_GETFL) & O_ACCMODE) == O_WRONLY;
    // What the program opens next gets a number of its own.
    const int next = open("/dev/null", O_RDONLY);
    std::_Exit(repaired && next > STDERR_FILENO ? 0 : 1);
}

TEST(SdlProcess, ClosedStandardDescriptorsAreOpenedOnDevNull) {
    EXPECT_EXIT(RepairClosedDescriptors(), ::testing::ExitedWithCode(0), "");
}

[[noreturn]] void CatchSignals() {
    InstallSignalHandlers();
    if (CaughtSignal() != 0) std::_Exit(1);
    // A write to a pipe without a reader fails; the process lives on.
    int ends[2];
    if (pipe(ends) != 0) std::_Exit(2);
    close(ends[0]);
    if (write(ends[1], "x", 1) != -1 || errno != EPIPE) std::_Exit(3);
    raise(SIGTERM);
    raise(SIGINT);  // the first one caught is the one that counts
    if (CaughtSignal() != SIGTERM) std::_Exit(4);
    if (ExitStatusForSignal(SIGTERM) != 143 || ExitStatusForSignal(SIGINT) != 130) std::_Exit(5);
    if (ExitStatusForSignal(SIGHUP) != 129) std::_Exit(7);
    // A second SIGINT is not caught: it ends the process.
    raise(SIGINT);
    std::_Exit(6);
}

TEST(SdlProcess, SignalsAreRememberedOnceAndAPipeWithoutReaderIsNoDeath) {
    EXPECT_EXIT(CatchSignals(), ::testing::KilledBySignal(SIGINT), "");
}

[[noreturn]] void CatchHangUp() {
    InstallSignalHandlers();
    raise(SIGHUP);  // a closed terminal
    std::_Exit(CaughtSignal() == SIGHUP ? 0 : 1);
}

TEST(SdlProcess, AHangUpIsCaughtAsTermIs) { EXPECT_EXIT(CatchHangUp(), ::testing::ExitedWithCode(0), ""); }

}  // namespace
