// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop host's settings that stick between runs: a short file of
// `key = value` lines. A file that is not what this host writes is never
// half believed: the run starts from the defaults, says so once, and leaves
// the file alone until the player changes a setting.
#pragma once

#include <string>
#include <string_view>

#include "host_sdl/host_options.h"

struct DesktopSettings {
    bool fullscreen = false;
    // The window's size in screen points; 0 x 0: none remembered, the host
    // chooses.
    int windowWidth = 0;
    int windowHeight = 0;
    bool integerScale = false;
    bool mute = false;
    bool muteWhenInactive = false;

    bool operator==(const DesktopSettings&) const = default;
};

// Bounds of a remembered window size; anything outside them is refused.
constexpr int kSettingsMinWindowWidth = 320;
constexpr int kSettingsMinWindowHeight = 240;
constexpr int kSettingsMaxWindowSide = 16384;
// A settings file is a few hundred bytes; anything longer is not one.
constexpr size_t kSettingsMaxFileBytes = 4096;
constexpr size_t kSettingsMaxLineBytes = 200;

// Reads settings from the file's text. False (with settings left at the
// defaults and problem saying what and on which line) for anything this
// host does not write: unknown keys, bad or out-of-range values, lines
// without "=", control or non-ASCII bytes, overlong lines.
bool ParseSettings(std::string_view text, DesktopSettings& settings, std::string& problem);

// The file's text as this host writes it: a comment line, then every key.
std::string FormatSettings(const DesktopSettings& settings);

// $XDG_CONFIG_HOME/zirk/zirk.conf, or ~/.config/zirk/zirk.conf when the
// variable is unset, empty or not absolute. "" when there is no home either.
// Either argument may be null.
std::string DefaultSettingsPath(const char* xdgConfigHome, const char* home);
// The same from the process's environment (the password entry stands in for
// an unset $HOME).
std::string DefaultSettingsPathFromEnvironment();

// Reads a regular file of at most maxBytes. False, with problem set, for a
// missing or unreadable file, a directory, a device or pipe (never blocks on
// one), a symlink loop or a longer file. missing is set when the file is
// simply not there.
bool ReadSmallRegularFile(const std::string& path, size_t maxBytes, std::string& content,
                          std::string& problem, bool& missing);

// The settings of a run, and what the file holds.
struct SettingsFile {
    std::string path;         // "" when there is nowhere to keep settings
    DesktopSettings onDisk;   // as read; the defaults for a missing or refused file
    DesktopSettings current;  // the player's choices of this run; saved when they differ
};

// Reads the file at path. A missing file gives the defaults with no word; any
// other trouble gives the defaults and one warning line (without a line end)
// in warning. warning is cleared when all went well.
SettingsFile LoadSettingsFile(const std::string& path, std::string& warning);

// Writes current when it differs from onDisk: a temporary file in the same
// directory (made when missing), then renamed over the file, so a reader
// never sees half a file. A symlink is followed, so a file kept elsewhere
// stays where it is. True when nothing needed writing or the write worked;
// false with one warning line when it failed (onDisk is then kept as it
// was, so the next call tries again).
bool SaveSettingsIfChanged(SettingsFile& file, std::string& warning);

// The run's options: the command line's, with the settings filling in what
// it left open. The command line is never written back.
HostOptions MergeSettingsIntoOptions(const HostOptions& commandLine, const DesktopSettings& settings);
