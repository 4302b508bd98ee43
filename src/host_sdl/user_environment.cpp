// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/user_environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Collects the home directory and two XDG variables of the running process. An unset variable
// becomes an empty string, so unset and empty are treated alike, also when choosing the password
// entry for the home directory.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

UserEnvironment UserEnvironmentOfProcess() {
    UserEnvironment environment;
    environment.home = Variable("HOME");
    if (environment.home.empty()) {
        const passwd* entry = getpwuid(getuid());
        if (entry != nullptr && entry->pw_dir != nullptr) environment.home = entry->pw_dir;
    }
    environment.xdgConfigHome = Variable("XDG_CONFIG_HOME");
    environment.xdgDataHome = Variable("XDG_DATA_HOME");
    return environment;
}
