// SPDX-License-Identifier: GPL-2.0-or-later
// Each unit of the machine puts its own state back to program start.
#pragma once

void ResetScreenUnit();
void ResetTextUnit();
void ResetKeyboardUnit();
void ResetDrawUnit();
void ResetSoundUnit();
void ResetRandomUnit();
