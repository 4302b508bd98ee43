// SPDX-License-Identifier: GPL-2.0-or-later
// A shell file that reaches past the machine to the picture and the window.
#include "SDL.h"
#include "services/machine_host.h"

#include <vector>
