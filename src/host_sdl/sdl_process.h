// SPDX-License-Identifier: GPL-2.0-or-later
// The process around the game: its standard descriptors, the signals that
// end it, and the status a caught signal ends it with.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called
// first thing, before anything opens a file or a socket: otherwise the X
// connection could take descriptor 2 and a line for stderr would go into it.
void OpenMissingStandardDescriptors();

// SIGINT, SIGTERM and SIGHUP are caught (SDL is told to leave them alone) and end the
// program at the host's next poll or keep-alive, with 128 + the signal's
// number as a shell expects; a second such signal ends it at once. SIGPIPE
// is ignored, so that a line written to a pipe without a reader fails as a
// write instead of killing the process. Called before SDL is initialised.
void InstallSignalHandlers();

// The first SIGINT, SIGTERM or SIGHUP caught, 0 while there was none.
int CaughtSignal();

// The exit status of a program ended by the signal.
int ExitStatusForSignal(int signalNumber);

// Ends the program (EndProgram) with the caught signal's status, if one was
// caught; returns otherwise.
void EndOnCaughtSignal();
