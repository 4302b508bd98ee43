// SPDX-License-Identifier: GPL-2.0-or-later
// What the machine asks of the real machine. Exactly one host is linked into
// each program: the SDL host in the game, the headless host in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ToneEntry;

// Opens the display (the game's window). False when there is none; the
// caller then ends the program.
bool HostOpenDisplay();

// Called at every poll of the keyboard: takes pending key presses into the
// type-ahead queue (KeyboardPush), shows the picture if it changed, and,
// when no key is pending, waits briefly for the next event so that a
// polling loop does not burn a core.
void HostPoll();

// Called while a sound wait is under way (the tone player is busy): lets
// the player progress, keeps the window alive and queues keys.
void HostWaitForSound();

// Called through long work that neither polls the keyboard nor waits (at
// every printed line end, every block read from a page file), so that the
// window stays alive while a long page is read and printed. The host acts
// only every few milliseconds by its own clock: it shows the picture, takes
// pending events (keys into the type-ahead queue, for the program to read
// later) and honours the close button and signals. It never waits.
void HostKeepAlive();

// The local time of day in hundredths of a second since midnight.
int32_t HostTimeOfDayCentiseconds();

// The tone player has begun an entry of the tone queue. May be called on the
// audio thread.
void HostToneStarted(const ToneEntry& entry);

// A game begins, before its re-seed: a host that records reads the
// generator's state here, one that plays a game back sets it.
void HostGameStarted(int16_t difficulty);
// A level's maze is drawn; the next clock read is the level's start.
void HostLevelStarted(int16_t level);
// The tally is shown: the levels' times, levelTimes[0] for level 1.
void HostGameTally(const int32_t* levelTimes, int levelCount);
// The game is over, after its tally or left early.
void HostGameEnded();

// One line for the user outside the window (UTF-8, no line end).
void HostReportLine(std::string_view line);

// ---- Files, for the machine's disk (services/disk.cpp) ----
// The few file services the disk needs, in the host's own file system. A
// call answers 0 when it succeeded, else the system's error number (the
// values of <cerrno>: ENOENT, ENOTDIR, EACCES, EWOULDBLOCK...); the disk
// turns that into the run-time error and the reason the user reads. A path
// is relative to the working directory unless it starts with "/". The
// hosts on a POSIX system share host_common/posix_files.cpp for them; the
// web host keeps its files in the page.

enum class HostFileKind : uint8_t { kRegular, kDirectory, kOther };

struct HostFileFacts {
    HostFileKind kind = HostFileKind::kOther;
    uint64_t size = 0;  // in bytes
};

// Opens the name for reading from its start, without waiting (a FIFO under
// the name cannot hang the open) and without reading anything; handle is
// then 0 or more.
int HostFileOpen(const std::string& path, int& handle);
// What the open name is (it may be no regular file).
int HostFileFactsOf(int handle, HostFileFacts& facts);
// Takes a shared lock on the open file, held until it is closed:
// EWOULDBLOCK when another program holds a conflicting lock (a write lock
// on any part of it, or an exclusive lock on the whole).
int HostFileShareLock(int handle);
// Up to capacity bytes from where the last read ended; got is 0 at the end.
int HostFileRead(int handle, unsigned char* buffer, size_t capacity, size_t& got);
void HostFileClose(int handle);
// 0 when the name is there (whatever it is and whether or not it can be
// read), else why the lookup failed.
int HostNameLookup(const std::string& path);
// The names in the directory ("" the working directory), in the order the
// system lists them (with "." and ".." where it lists them).
int HostDirectoryNames(const std::string& directory, std::vector<std::string>& names);

// Where the help and maker pages are looked for, in order: each "" (the
// working directory) or a directory ending in "/". The host decides the
// places (a directory the user named, the installed pages); the first that
// holds the page serves.
std::vector<std::string> HostPageDirectories();

// Closes the display and audio and ends the process with the status.
[[noreturn]] void HostEnd(int exitStatus);
