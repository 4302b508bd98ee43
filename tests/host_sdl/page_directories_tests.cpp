// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop host's page directories follow its command line and the
// program's place.
#include "host_sdl/page_directories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_sdl/host_options.h"
#include "services/host.h"

namespace {

using Directories = std::vector<std::string>;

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
