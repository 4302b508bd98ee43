// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/host_options.h"

HostOptions& DesktopHostOptions() {
    static HostOptions options;
    return options;
}
