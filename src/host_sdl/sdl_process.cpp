// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_process.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "services/machine.h"

namespace {

// Keeps the standard descriptors occupied and turns a caught signal into an orderly exit. The
// handler only stores the number in caughtSignal; EndOnCaughtSignal, called from ordinary code,
// later reads it and calls EndProgram, so no exit work runs inside the handler.
constexpr int kShellSignalBase = 128;

volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void RememberSignal(int signalNumber) {
    // The first signal wins: SIGINT (2) followed by SIGTERM still gives status 130.
    if (caughtSignal == 0) caughtSignal = signalNumber;
}

bool DescriptorClosed(int descriptor) { return fcntl(descriptor, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

void OpenMissingStandardDescriptors() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (!DescriptorClosed(descriptor)) continue;
        const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened < 0) continue;  // nothing better to put there
        // open returns the lowest free number, so going upwards it normally lands on descriptor
        // itself; otherwise it is moved there and the spare closed.
        if (opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

void InstallSignalHandlers() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = RememberSignal;
    sigemptyset(&action.sa_mask);
    // A second signal takes the default action: a program that no longer
    // polls can still be ended.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or a logout: the same orderly end, settings saved.
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int CaughtSignal() { return caughtSignal; }

int ExitStatusForSignal(int signalNumber) { return kShellSignalBase + signalNumber; }

void EndOnCaughtSignal() {
    const int signalNumber = caughtSignal;
    if (signalNumber != 0) EndProgram(ExitStatusForSignal(signalNumber));
}
