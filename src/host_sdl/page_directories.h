// SPDX-License-Identifier: GPL-2.0-or-later
// Where the desktop host looks for the pages: the order is host_common's
// (page_search.h), filled in from the --data-dir, the directory built in for
// a distribution and the program's own place.
#pragma once

#include <string>

// The directory the running program's binary lies in, with a trailing "/";
// "" when SDL cannot tell. Defined with the rest of the SDL host.
std::string HostProgramDirectory();
