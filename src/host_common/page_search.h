// SPDX-License-Identifier: GPL-2.0-or-later
// The order a desktop host looks for the pages in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Each "" (the working directory) or ending in a separator: dataDir (the
// player's choice, "" for none; "/" added unless it ends in "/" or "\\"),
// the working directory, installedDir (a distribution's absolute page
// directory, "" for none), then besideProgram (the pages' place beside the
// program in the system's own layout, "" when unknown), so that a
// distribution's build also plays from its build tree.
std::vector<std::string> PageSearchOrder(std::string_view dataDir, std::string_view installedDir,
                                         std::string_view besideProgram);
