// SPDX-License-Identifier: GPL-2.0-or-later
// What the desktop host was asked for at start: the command line now, the
// settings file later. Only the SDL host reads it; the game never sees it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class WindowMode { Default, Fullscreen, Window };

struct HostOptions {
    WindowMode windowMode = WindowMode::Default;
    // 0: the host's own choice of window size; 1..8: N x 640 x 480, made to
    // fit the screen.
    int scale = 0;
    // Only whole multiples of the picture, centred in black.
    bool integerScale = false;
    bool mute = false;
    // What the command line said of them, for this run only (--mute,
    // --no-mute, ...); unset: the settings decide.
    std::optional<bool> integerScaleAsked;
    std::optional<bool> muteAsked;
    // Searched for the pages before the working directory and the installed
    // pages; empty when not given.
    std::string dataDir;
    // The settings file read at start and written when a setting changes:
    // --config's (made absolute), else the usual place; "" when there is
    // none (no home directory).
    std::string settingsPath;
    // Replays: the file to play instead of the title menu ("" none), its
    // speed (1, 2, 4 or 8), where games are kept ("" the usual place) and
    // whether they are.
    std::string playFile;
    int speed = 1;
    std::string recordDir;
    bool noRecord = false;
};

// Set once by main before the game starts; read by the host's parts.
HostOptions& DesktopHostOptions();

// Where the pages are looked for, in order, each "" (the working directory)
// or ending in "/": the --data-dir, the working directory, the directory
// built in for a distribution's install, then ../share/zirk/ beside the
// program's directory (programDirectory ends in "/"; "" when unknown).
std::vector<std::string> PageDirectories(const HostOptions& options, std::string_view programDirectory);
