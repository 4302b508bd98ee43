// SPDX-License-Identifier: GPL-2.0-or-later
// Where the desktop host looks for the pages: the --data-dir, the working
// directory, the installed pages (PageDirectories in host_options.h).
#pragma once

#include <string>

// The directory the running program's binary lies in, with a trailing "/";
// "" when SDL cannot tell. Defined with the rest of the SDL host.
std::string HostProgramDirectory();
