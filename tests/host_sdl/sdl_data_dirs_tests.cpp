// SPDX-License-Identifier: GPL-2.0-or-later
// Where the desktop host looks for the pages: the --data-dir first, then the
// working directory, then the pages beside the program's bin/.
#include "host_sdl/sdl_data_dirs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_sdl/host_options.h"
#include "services/host.h"

namespace {

using Directories = std::vector<std::string>;

// A distribution's build (ZIRK_FHS_GAMES) looks in its absolute page
// directory after the working directory, before the pages beside bin/.
Directories WithInstalledPages(Directories directories) {
#ifdef ZIRK_INSTALLED_PAGE_DIR
    auto workingDirectory = std::find(directories.begin(), directories.end(), "");
    directories.insert(workingDirectory + 1, ZIRK_INSTALLED_PAGE_DIR);
#endif
    return directories;
}

TEST(PageDirectories, TheDataDirThenTheWorkingDirectoryThenTheInstalledPages) {
    struct Case {
        const char* dataDir;
        const char* programDirectory;
        Directories expected;
    };
    const Case cases[] = {
        {"", "/opt/zirk/bin/", {"", "/opt/zirk/bin/../share/zirk/"}},
        {"/home/p/seiten", "/opt/zirk/bin/", {"/home/p/seiten/", "", "/opt/zirk/bin/../share/zirk/"}},
        // A trailing slash is not doubled; a relative name stays relative
        // to the working directory.
        {"/home/p/seiten/", "/opt/zirk/bin/", {"/home/p/seiten/", "", "/opt/zirk/bin/../share/zirk/"}},
        {"seiten", "/opt/zirk/bin/", {"seiten/", "", "/opt/zirk/bin/../share/zirk/"}},
        // An unknown program directory leaves out the pages beside it.
        {"", "", {""}},
        {"/", "", {"/", ""}},
    };
    for (const Case& c : cases) {
        HostOptions options;
        options.dataDir = c.dataDir;
        EXPECT_EQ(PageDirectories(options, c.programDirectory), WithInstalledPages(c.expected))
            << "--data-dir '" << c.dataDir << "', program in '" << c.programDirectory << "'";
    }
}

TEST(PageDirectories, TheHostAnswersFromTheOptionsOfTheCommandLine) {
    const HostOptions saved = DesktopHostOptions();
    DesktopHostOptions().dataDir = "/srv/zirk";
    const Directories directories = HostPageDirectories();
    DesktopHostOptions() = saved;

    ASSERT_GE(directories.size(), 3u);
    EXPECT_EQ(directories[0], "/srv/zirk/");
    EXPECT_EQ(directories[1], "");
    // This test program lies in the build tree's tests/, as the game lies
    // in its bin/.
    ASSERT_FALSE(HostProgramDirectory().empty());
    EXPECT_EQ(directories.back(), HostProgramDirectory() + "../share/zirk/");
}

}  // namespace
