// SPDX-License-Identifier: GPL-2.0-or-later
// A game file that writes a file of its own, formats through a stream and
// peeks at what only the tests may look at.
#include "game/saves_the_score.h"
#include "services/machine_probe.h"

#include <fcntl.h>

#include <sstream>
#include <string>
