// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/page_search.h"

std::vector<std::string> PageSearchOrder(std::string_view dataDir, std::string_view installedDir,
                                         std::string_view programDirectory) {
    std::vector<std::string> directories;
    if (!dataDir.empty()) directories.push_back(std::string(dataDir) + (dataDir.back() == '/' ? "" : "/"));
    directories.emplace_back();
    if (!installedDir.empty()) directories.emplace_back(installedDir);
    if (!programDirectory.empty()) directories.push_back(std::string(programDirectory) + "../share/zirk/");
    return directories;
}
