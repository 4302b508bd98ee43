// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop host's settings that stick between runs: the file of
// `key = value` lines (settings_text.h) as this run reads it and writes its
// changes back. A line that cannot be used is skipped with a warning; a file
// that is not text, too large or not a regular file is refused whole, left
// alone and never written this run.
#pragma once

#include <string>
#include <vector>

#include "host_sdl/host_options.h"
#include "host_sdl/settings_text.h"

// A settings file is a few hundred bytes, a hand-commented one a few
// thousand; anything longer is not one.
constexpr size_t kSettingsMaxFileBytes = 64 * 1024;

// The settings of a run, and what the file holds.
struct SettingsFile {
    std::string path;         // "" when there is nowhere to keep settings
    bool refused = false;     // the file is not one to write: changes are not kept this run
    DesktopSettings onDisk;   // as read; the defaults for a missing or refused file
    DesktopSettings current;  // the player's choices of this run; saved when they differ
};

// Reads the file at path. A missing file gives the defaults with no word;
// each unusable line adds one warning line (without a line end) to
// warnings, and a refused file gives the defaults and one warning saying
// that changes are not kept.
SettingsFile LoadSettingsFile(const std::string& path, std::vector<std::string>& warnings);

// Writes the changes of current against onDisk into the file as it now is
// (a player may have edited it meanwhile): only the changed keys' values,
// every other line kept; a file not there yet is made with a comment for
// every key. True when nothing needed writing or the write worked; false
// with one warning line when it failed (onDisk is then kept as it was, so
// the next call tries again) or the file turned out not to be one to write
// (it is then refused for the rest of the run).
bool SaveSettingsIfChanged(SettingsFile& file, std::string& warning);

// The run's options: the command line's, with the settings filling in what
// it left open. The command line is never written back.
HostOptions MergeSettingsIntoOptions(const HostOptions& commandLine, const DesktopSettings& settings);
