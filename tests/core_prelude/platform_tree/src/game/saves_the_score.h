// SPDX-License-Identifier: GPL-2.0-or-later
// A header of the game that waits on the platform's clock.
#pragma once

#include <chrono>
#include <cstdint>
