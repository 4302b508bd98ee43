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

// UTF-8 as code points; a broken sequence gives U+FFFD for its first byte.
std::u32string CodePointsFromUtf8(std::string_view text);

// UTF-8 text, as a keyboard types it, as code page 437 bytes: characters
// the code page lacks are dropped (a few look-alikes count, such as Greek
// beta for the sharp s), and so are control characters and broken
// sequences.
std::string Cp437FromUtf8(std::string_view text);
