// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's disk lists a directory itself, past the host.
#include <dirent.h>
