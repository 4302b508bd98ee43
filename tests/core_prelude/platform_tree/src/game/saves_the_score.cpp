// SPDX-License-Identifier: GPL-2.0-or-later
// A game file that writes a file of its own and formats through a stream.
#include "game/saves_the_score.h"

#include <fcntl.h>

#include <sstream>
#include <string>
