// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/host_options.h"

#include "host_sdl/platform.h"

// Holds the one set of options the whole program shares, made with default values on the first
// call, and lists the directories to search for pages, the preferred ones first.
HostOptions& DesktopHostOptions() {
    static HostOptions options;
    return options;
}

std::vector<std::string> PageDirectories(const HostOptions& options, std::string_view programDirectory) {
    std::vector<std::string> directories;
    if (!options.dataDir.empty()) {
        const char last = options.dataDir.back();
        // Either slash counts as an ending: "pages" becomes "pages/", while "pages/" stays.
        directories.push_back(last == '/' || last == '\\' ? options.dataDir : options.dataDir + "/");
    }
    directories.push_back("");
#ifdef ZIRK_INSTALLED_PAGE_DIR
    directories.push_back(ZIRK_INSTALLED_PAGE_DIR);
#endif
    // Also for a distribution's build, so that it plays from its build tree.
    if (!programDirectory.empty()) directories.push_back(PlatformPagesBesideProgram(programDirectory));
    return directories;
}
