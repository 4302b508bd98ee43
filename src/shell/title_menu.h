// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The program's entry: title screen and menu, for the rest of its life.
[[noreturn]] void TitleMenu();
