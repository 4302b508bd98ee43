// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/sdl_data_dirs.h"

#include "host_sdl/host_options.h"
#include "services/host.h"

// Asked at every page shown: a page is rare, and the answer follows the
// options set at start.
std::vector<std::string> HostPageDirectories() {
    return PageDirectories(DesktopHostOptions(), HostProgramDirectory());
}
