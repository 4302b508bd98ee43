// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/page_directories.h"

#include "host_common/page_search.h"
#include "host_sdl/host_options.h"
#include "host_sdl/platform.h"
#include "services/host.h"

// A distribution's build names its absolute page directory (ZIRK_FHS_GAMES).
#ifdef ZIRK_INSTALLED_PAGE_DIR
constexpr const char* kInstalledPageDirectory = ZIRK_INSTALLED_PAGE_DIR;
#else
constexpr const char* kInstalledPageDirectory = "";
#endif

// Asked at every page shown: a page is rare, and the answer follows the
// options set at start.
std::vector<std::string> HostPageDirectories() {
    const std::string program = HostProgramDirectory();
    return PageSearchOrder(DesktopHostOptions().dataDir, kInstalledPageDirectory,
                           program.empty() ? "" : PlatformPagesBesideProgram(program));
}
