// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/page_search.h"

// Lists the directories in search order, leaving out unset ones. Only dataDir gains a separator
// when it lacks one; the other two are taken as given.
std::vector<std::string> PageSearchOrder(std::string_view dataDir, std::string_view installedDir,
                                         std::string_view besideProgram) {
    std::vector<std::string> directories;
    if (!dataDir.empty()) {
        const char last = dataDir.back();
        directories.push_back(std::string(dataDir) + (last == '/' || last == '\\' ? "" : "/"));
    }
    // Added unconditionally, so the list always has an entry.
    directories.emplace_back();
    if (!installedDir.empty()) directories.emplace_back(installedDir);
    if (!besideProgram.empty()) directories.emplace_back(besideProgram);
    return directories;
}
