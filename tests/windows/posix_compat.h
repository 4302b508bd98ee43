// SPDX-License-Identifier: GPL-2.0-or-later
// The few POSIX calls the tests' fixtures make that mingw-w64's C library
// lacks, read first in every test file of the Windows build.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Makes a new folder from a template ending in XXXXXX, as POSIX's does;
// the template holds the folder's name after, or nullptr on failure.
char* mkdtemp(char* name_template);

#ifdef __cplusplus
}
#endif
