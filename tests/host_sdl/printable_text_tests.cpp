// SPDX-License-Identifier: GPL-2.0-or-later
// Text from outside on its way to a terminal or a title: what is kept and
// what becomes '?'.
#include "host_common/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableText, ControlsBecomeQuestionMarksAndTextStays) {
    struct Case {
        std::string text;
        std::string utf8;
        std::string ascii;
    };
    const Case cases[] = {
        {"/home/anna/Bilder", "/home/anna/Bilder", "/home/anna/Bilder"},
        // --scale=$'\e[2J\e[31mX' and an XDG_PICTURES_DIR with ESC.
        {"\x1B[2J\x1B[31mX", "?[2J?[31mX", "?[2J?[31mX"},
        {"tab\tnew\nline\r\x07\x7F", "tab?new?line???", "tab?new?line???"},
        // German letters stay in UTF-8; the title's ASCII has a '?' a byte.
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr????e"},
        // The 8-bit CSI, bare or as UTF-8, is a control too.
        {"a\xC2\x9B"
         "2Jb",
         "a?2Jb", "a??2Jb"},
        {"a\x9B"
         "2Jb",
         "a?2Jb", "a?2Jb"},
        // Broken UTF-8: a lone continuation, a cut character, an overlong
        // form, a surrogate.
        {"\x80|\xE2\x80|\xC0\xAF|\xED\xA0\x80", "?|??|??|???", "?|??|??|???"},
        {"\xF0\x9F\x8E\xAE", "\xF0\x9F\x8E\xAE", "????"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PrintableText(c.text), c.utf8);
        EXPECT_EQ(PrintableText(c.text, PrintableRange::kAscii), c.ascii);
    }
}

TEST(PrintableText, CutsAtTheLimitNeverInsideACharacter) {
    EXPECT_EQ(PrintableText("abcdef", PrintableRange::kUtf8, 4), "abcd");
    EXPECT_EQ(PrintableText("ab\xC3\xBC", PrintableRange::kUtf8, 3), "ab");
    EXPECT_EQ(PrintableText("ab\x1B", PrintableRange::kUtf8, 3), "ab?");
}

}  // namespace
