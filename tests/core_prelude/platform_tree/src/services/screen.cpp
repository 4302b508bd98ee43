// SPDX-License-Identifier: GPL-2.0-or-later
// The machine itself may include its host side.
#include "services/machine_host.h"

#include <algorithm>
#include <cstdint>
