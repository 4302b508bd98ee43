// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop host's small files (settings, controller mappings, the
// desktop's user-dirs.dirs): read whole with a bound, written whole so that
// a reader never sees half a file, and never in place of anything that is
// not a regular file.
#pragma once

#include <cstddef>
#include <string>

// Reads a regular file of at most maxBytes. False, with problem set, for a
// missing or unreadable file, a directory, a device or pipe (never blocks on
// one), a symlink loop or a longer file. missing is set when the file is
// simply not there.
bool ReadSmallRegularFile(const std::string& path, size_t maxBytes, std::string& content,
                          std::string& problem, bool& missing);

// Writes text as path's whole content: a temporary file in the same
// directory (the directory made when missing), then renamed over the file.
// A symlink is followed, so a file kept elsewhere stays where it is; a
// target that exists and is not a regular file (a device, a FIFO, a
// directory, a dangling link) is never replaced, looked at again just
// before the rename. The file keeps its permissions. "" when it worked, else
// what failed.
std::string WriteFileAtomically(const std::string& path, const std::string& text);
