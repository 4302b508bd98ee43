// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's disk may call the file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
