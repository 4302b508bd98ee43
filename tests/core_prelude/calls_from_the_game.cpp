// SPDX-License-Identifier: GPL-2.0-or-later
// A game file, compiled as the core is with the prelude in front: as it
// stands it builds; with ZIRK_CALL_<name> defined it makes that one call of
// the C library or the system past the host, and must not build.
#include "game/level_table.h"

float ScaleFor(int16_t difficulty) { return ScaleFactorFor(difficulty); }

#if defined(ZIRK_CALL_printf)
void ShowScaleFactor(int16_t difficulty) { std::printf("%g\n", double(ScaleFactorFor(difficulty))); }
#elif defined(ZIRK_CALL_fopen)
bool HasSavedScore() { return std::fopen("zirk.sco", "rb") != nullptr; }
#elif defined(ZIRK_CALL_exit)
void GiveUp() { std::exit(1); }
#elif defined(ZIRK_CALL_getenv)
bool Coloured() { return std::getenv("ZIRK_MONO") == nullptr; }
#elif defined(ZIRK_CALL_time)
long Seed() { return long(std::time(nullptr)); }
#elif defined(ZIRK_CALL_localtime_r)
int Hour(const std::time_t* now, std::tm* fields) { return localtime_r(now, fields)->tm_hour; }
#elif defined(ZIRK_CALL_open)
int OpenPage() { return ::open("zirk.dat", 0); }
#elif defined(ZIRK_CALL_read)
long ReadPage(char* block) { return long(::read(3, block, 512)); }
#endif
