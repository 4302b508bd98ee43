// SPDX-License-Identifier: GPL-2.0-or-later
// Where a desktop host looks for the pages: the --data-dir first, then the
// working directory, a distribution's directory, then the pages beside the
// program.
#include "host_common/page_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Directories = std::vector<std::string>;

TEST(PageSearchOrder, TheDataDirThenTheWorkingDirectoryThenTheInstalledPages) {
    struct Case {
        const char* dataDir;
        const char* installedDir;
        const char* besideProgram;
        Directories expected;
    };
    const Case cases[] = {
        {"", "", "/opt/zirk/share/zirk/", {"", "/opt/zirk/share/zirk/"}},
        {"/home/p/seiten", "", "/opt/zirk/share/zirk/", {"/home/p/seiten/", "", "/opt/zirk/share/zirk/"}},
        // A trailing slash is not doubled; a relative name stays relative
        // to the working directory.
        {"/home/p/seiten/", "", "/opt/zirk/share/zirk/", {"/home/p/seiten/", "", "/opt/zirk/share/zirk/"}},
        {"seiten", "", "/opt/zirk/share/zirk/", {"seiten/", "", "/opt/zirk/share/zirk/"}},
        // An unknown place beside the program is left out.
        {"", "", "", {""}},
        {"/", "", "", {"/", ""}},
        // A distribution's build (ZIRK_FHS_GAMES) looks in its absolute page
        // directory after the working directory, before the pages beside bin/.
        {"seiten",
         "/usr/share/games/zirk/",
         "/usr/games/../share/zirk/",
         {"seiten/", "", "/usr/share/games/zirk/", "/usr/games/../share/zirk/"}},
        // A Windows directory ends in its own separator.
        {"C:\\Spiele\\seiten\\", "", "C:\\Spiele\\", {"C:\\Spiele\\seiten\\", "", "C:\\Spiele\\"}},
        {"", "/usr/share/games/zirk/", "", {"", "/usr/share/games/zirk/"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageSearchOrder(c.dataDir, c.installedDir, c.besideProgram), c.expected)
            << "--data-dir '" << c.dataDir << "', installed '" << c.installedDir << "', beside the program '"
            << c.besideProgram << "'";
    }
}

}  // namespace
