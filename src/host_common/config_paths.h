// SPDX-License-Identifier: GPL-2.0-or-later
// Where a desktop host keeps its files, from the user's environment as the
// XDG base directory rules read it. The environment is passed in; the host
// gathers it once (user_environment.h).
#pragma once

#include <string>

// The variables the paths are made of; "" for one unset. home stands in for
// $HOME (the password entry's directory when the variable is unset or
// empty).
struct UserEnvironment {
    std::string home;
    std::string xdgConfigHome;
    std::string xdgDataHome;
};

// $XDG_CONFIG_HOME, or ~/.config when the variable is unset, empty or not
// absolute (the rules say a relative one is to be ignored); "" when there is
// no absolute home either.
std::string ConfigDirectory(const UserEnvironment& environment);
// $XDG_DATA_HOME, or ~/.local/share, by the same rules.
std::string DataDirectory(const UserEnvironment& environment);

// <config>/zirk/zirk.conf; "" when there is no config directory.
std::string DefaultSettingsPath(const UserEnvironment& environment);
// <config>/user-dirs.dirs, where the desktop names its pictures directory;
// "" when there is no config directory.
std::string UserDirsPath(const UserEnvironment& environment);
