// SPDX-License-Identifier: GPL-2.0-or-later
// The page runs on one thread. The tone queue's lock (services/sound.cpp)
// guards it against the desktop's audio thread and has nothing to wait for
// here; the library's own lock can fail with a system error, and its
// throwing brings the system's error messages and printf's whole
// formatting into the module: a tenth of it. These take its place. Should
// the library's lock be needed after all (another of its calls used), its
// object comes along and the link fails on the doubled names.
#include <mutex>

void std::mutex::lock() {}
void std::mutex::unlock() noexcept {}
