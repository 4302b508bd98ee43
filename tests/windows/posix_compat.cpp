// SPDX-License-Identifier: GPL-2.0-or-later
#include "windows/posix_compat.h"

#include <direct.h>
#include <errno.h>
#include <io.h>
#include <string.h>

extern "C" char* mkdtemp(char* name_template) {
    const size_t length = strlen(name_template);
    if (length < 6 || strcmp(name_template + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    // _mktemp_s takes only 26 names per template: a name taken meanwhile is
    // tried again with a fresh one.
    char* const tail = name_template + length - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        memcpy(tail, "XXXXXX", 6);
        if (_mktemp_s(name_template, length + 1) != 0) return nullptr;
        if (_mkdir(name_template) == 0) return name_template;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}
