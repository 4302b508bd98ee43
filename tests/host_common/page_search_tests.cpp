// SPDX-License-Identifier: GPL-2.0-or-later
// Where a desktop host looks for the pages: the --data-dir first, then the
// working directory, a distribution's directory, then the pages beside the
// program's bin/.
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
        const char* programDirectory;
        Directories expected;
    };
    const Case cases[] = {
        {"", "", "/opt/zirk/bin/", {"", "/opt/zirk/bin/../share/zirk/"}},
        {"/home/p/seiten", "", "/opt/zirk/bin/", {"/home/p/seiten/", "", "/opt/zirk/bin/../share/zirk/"}},
        // A trailing slash is not doubled; a relative name stays relative
        // to the working directory.
        {"/home/p/seiten/", "", "/opt/zirk/bin/", {"/home/p/seiten/", "", "/opt/zirk/bin/../share/zirk/"}},
        {"seiten", "", "/opt/zirk/bin/", {"seiten/", "", "/opt/zirk/bin/../share/zirk/"}},
        // An unknown program directory leaves out the pages beside it.
        {"", "", "", {""}},
        {"/", "", "", {"/", ""}},
        // A distribution's build (ZIRK_FHS_GAMES) looks in its absolute page
        // directory after the working directory, before the pages beside bin/.
        {"seiten",
         "/usr/share/games/zirk/",
         "/usr/games/",
         {"seiten/", "", "/usr/share/games/zirk/", "/usr/games/../share/zirk/"}},
        {"", "/usr/share/games/zirk/", "", {"", "/usr/share/games/zirk/"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageSearchOrder(c.dataDir, c.installedDir, c.programDirectory), c.expected)
            << "--data-dir '" << c.dataDir << "', installed '" << c.installedDir << "', program in '"
            << c.programDirectory << "'";
    }
}

}  // namespace
