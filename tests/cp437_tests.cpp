// SPDX-License-Identifier: GPL-2.0-or-later
// Typed text into code page 437.
#include "services/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437, Utf8BecomesCodePage437) {
    struct Case {
        const char* utf8;
        std::string expected;
    };
    const Case cases[] = {
        {"Abc 1!", "Abc 1!"},
        {"\xC3\xBC\xC3\xA4\xC3\xB6\xC3\x9F", "\x81\x84\x94\xE1"},  // ü ä ö ß
        {"\xC3\x84\xC3\x96\xC3\x9C", "\x8E\x99\x9A"},              // Ä Ö Ü
        {"\xC2\xBD\xC2\xB0\xE2\x96\x88", "\xAB\xF8\xDB"},          // ½ ° █
        {"\xCE\xB2", "\xE1"},                                      // Greek beta for ß
        {"\xE2\x82\xAC", ""},                                      // € is not in the code page
        {"a\xFF"
         "b",
         "ab"},                    // a broken byte is dropped
        {"\xC3", ""},              // a cut sequence too
        {"\t\r", ""},              // control characters are no text
        {"\xE2\x8C\x82", ""},      // nor the house, 127
        {"\xF0\x9F\x98\x80", ""},  // four bytes, outside the code page
    };
    for (const Case& c : cases) EXPECT_EQ(Cp437FromUtf8(c.utf8), c.expected) << c.utf8;
}

TEST(Cp437, Utf8DecodesToCodePoints) {
    // Given one, two, three and four bytes, then a lone continuation byte and a cut sequence.
    EXPECT_EQ(CodePointsFromUtf8("a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"),
              std::u32string(U"a\u00FC\u20AC\U0001F600"));
    EXPECT_EQ(CodePointsFromUtf8("\x80x\xE2\x82"), std::u32string(U"\uFFFDx\uFFFD\uFFFD"));
}

}  // namespace
