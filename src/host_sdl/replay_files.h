// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's replay files: where they are kept and under what names,
// writing one so that no crash, full disk or second program loses a kept
// one, keeping the newest, and reading one named on the command line
// without ever blocking on it or reading more than a replay can hold.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "host_common/replay_format.h"

constexpr size_t kKeptReplays = 200;

// $XDG_DATA_HOME/zirk/replays, else $HOME/.local/share/zirk/replays; ""
// when neither is set (or either is relative, as the XDG rules say of a
// relative XDG_DATA_HOME: it is ignored).
std::string DefaultReplayDirectory(const char* xdgDataHome, const char* home);

// zirk-YYYYMMDD-HHMMSS-TOTAL.zrp for a game whose tally came at `local`.
std::string ReplayFileName(const std::tm& local, int64_t total);

// True for a name ReplayFileName makes (with a "-N" before ".zrp" when the
// name was taken): the only files the keeping of the newest touches.
bool IsKeptReplayName(const std::string& name);

struct ReplayWriteResult {
    std::string path;   // the file written, when error is ""
    std::string error;  // one line: what failed, where
};

// Writes text as `name` in directory (made when missing), through a temp
// file of its own in the same directory that is flushed to the disk and
// then linked in under the name: a reader sees the whole file or none, and
// a name already there (another program's game in the same second) is
// never replaced; the new one takes "-2", "-3"... instead.
ReplayWriteResult WriteReplayFile(const std::string& directory, const std::string& name,
                                  const std::string& text);

// Removes the oldest kept replays in directory beyond `keep` (oldest by
// name, which holds the date and time); other files are left alone.
// Answers the names removed.
std::vector<std::string> KeepNewestReplays(const std::string& directory, size_t keep);

// Reads a replay file: one line naming the file and what is wrong when it
// is no regular file, is larger than a replay can be (refused before
// reading), cannot be read, or is no sound replay.
ReplayReadResult ReadReplayFile(const std::string& path);
