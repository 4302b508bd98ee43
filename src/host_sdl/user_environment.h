// SPDX-License-Identifier: GPL-2.0-or-later
// The process's own environment, read in one place: everything else takes
// it as an argument, so tests can hand in any.
#pragma once

#include "host_common/config_paths.h"

// $HOME (or, when it is unset or empty, the password entry's directory),
// $XDG_CONFIG_HOME and $XDG_DATA_HOME.
UserEnvironment UserEnvironmentOfProcess();
