// SPDX-License-Identifier: GPL-2.0-or-later
// Text that came from outside (arguments, the environment, file names and
// contents, device names) on its way to a terminal or a window title: every
// byte that could move a cursor, clear a screen or start an escape sequence
// is shown as '?', so a hostile name can only look odd, never act.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class PrintableRange {
    kUtf8,   // text of any script kept; controls, C1 controls and broken UTF-8 as '?'
    kAscii,  // only printable ASCII kept, one '?' for each other byte
};

// text with its control bytes as '?', cut to at most maxBytes (never inside
// a character).
std::string PrintableText(std::string_view text, PrintableRange range = PrintableRange::kUtf8,
                          size_t maxBytes = std::string::npos);
