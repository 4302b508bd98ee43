// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437, the character set of all screen text, as Unicode.
#pragma once

#include <string>
#include <string_view>

// The character each code shows on screen: the graphic characters for
// 1..31 and 127 (smileys, arrows, the house), a blank for 0 and a no-break
// space for 255.
char32_t Cp437ToCodePoint(unsigned char code);

// The text as UTF-8, for lines written outside the window.
std::string Cp437ToUtf8(std::string_view text);
