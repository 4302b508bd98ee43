// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/config_paths.h"

namespace {

// Joins paths as plain text, without looking at the file system. An empty result means that no
// directory is known, and it passes through Inside unchanged to the callers.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A name inside directory, without the double slash of the root.
std::string Inside(const std::string& directory, const char* name) {
    // Without this test a missing directory would turn "/zirk/zirk.conf" into a path at the root.
    if (directory.empty()) return "";
    return (directory == "/" ? std::string() : directory) + name;
}

std::string BaseDirectory(const std::string& variable, const std::string& home, const char* underHome) {
    // An absolute variable wins over home, and "/cfg//" becomes "/cfg". A relative one falls
    // through to home.
    if (!variable.empty() && variable.front() == '/') return WithoutTrailingSlashes(variable);
    if (!home.empty() && home.front() == '/') return Inside(WithoutTrailingSlashes(home), underHome);
    return "";
}

}  // namespace

std::string ConfigDirectory(const UserEnvironment& environment) {
    return BaseDirectory(environment.xdgConfigHome, environment.home, "/.config");
}

std::string DataDirectory(const UserEnvironment& environment) {
    return BaseDirectory(environment.xdgDataHome, environment.home, "/.local/share");
}

std::string DefaultSettingsPath(const UserEnvironment& environment) {
    return Inside(ConfigDirectory(environment), "/zirk/zirk.conf");
}

std::string UserDirsPath(const UserEnvironment& environment) {
    return Inside(ConfigDirectory(environment), "/user-dirs.dirs");
}
