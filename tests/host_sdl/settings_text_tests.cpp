// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file's lines: what a hand-written file gives, what is
// skipped with a warning, what is not text at all, and that an edit
// changes only the value of the key that changed.
#include "host_sdl/settings_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Starts from the defaults and applies the change, so a table row can build its expected value in
// place. Fields left untouched keep their defaults, and comparing the whole struct also catches a
// key that was set by mistake.
DesktopSettings With(const std::function<void(DesktopSettings&)>& change) {
    DesktopSettings settings;
    change(settings);
    return settings;
}

// A player's own file: a BOM, German comments, a section, a trailing
// comment, odd spellings and a key from some other program.
const std::string kHandWritten =
    "\xEF\xBB\xBF# my own settings\r\n"
    "# Einstellungen f\xC3\xBCr den gro\xC3\x9F"
    "en Bildschirm\n"
    "[video]\n"
    "fullscreen = True  # on the big screen\n"
    "window_size = 1280 x 960\n"
    "\n"
    "[sound]\n"
    "mute_when_inactive = yes\n"
    "vsync = on\n";

TEST(SettingsText, HandWrittenLinesAreTakenAndTheUnusableSkippedByName) {
    struct Case {
        const char* name;
        std::string text;
        DesktopSettings expected;
        std::vector<std::string> problems;
    };
    // A later good line replaces an earlier one: 640x480 wins over 800x600, and None takes the
    // size back to unset. A bad line changes nothing, so mute stays true after "maybe". The size
    // 100x100 is below the least size, and 99999999x2 breaks both limits.
    const Case cases[] = {
        {"empty", "", {}, {}},
        {"the player's own file",
         kHandWritten,
         With([](DesktopSettings& s) {
             s.fullscreen = true;
             s.windowWidth = 1280;
             s.windowHeight = 960;
             s.muteWhenInactive = true;
         }),
         {"line 9: unknown key (vsync)"}},
        {"every spelling of yes and no",
         "fullscreen=YES\ninteger_scale = On\nmute =1\nmute_when_inactive = tRUE\n",
         With([](DesktopSettings& s) { s.fullscreen = s.integerScale = s.mute = s.muteWhenInactive = true; }),
         {}},
        {"no, off, 0, false",
         "fullscreen = no\ninteger_scale = OFF\nmute = 0\nmute_when_inactive = False\n",
         {},
         {}},
        {"sizes with and without blanks",
         "window_size = 800X600\nwindow_size=640 x480 ; note\n",
         With([](DesktopSettings& s) {
             s.windowWidth = 640;
             s.windowHeight = 480;
         }),
         {}},
        {"none forgets the size", "window_size = 800x600\nwindow_size = None\n", {}, {}},
        // A bad line does not undo a good one before it; the last good one counts.
        {"bad lines skipped, the rest taken",
         "mute = true\nmute = maybe\nwindow_size = 100x100\nwindow_size = 99999999x2\nfullscreen\n"
         "mute_when_inactive = true\n",
         With([](DesktopSettings& s) { s.mute = s.muteWhenInactive = true; }),
         {"line 2: mute is not true or false",
          "line 3: window_size is not WIDTHxHEIGHT within 320x240 and 16384x16384",
          "line 4: window_size is not WIDTHxHEIGHT within 320x240 and 16384x16384",
          "line 5: not key = value"}},
        {"a misspelt key", "fulscreen = true\n", {}, {"line 1: unknown key (fulscreen)"}},
        {"the last line without its end", "mute = true", With([](DesktopSettings& s) { s.mute = true; }), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems;
        EXPECT_EQ(ParseSettingsText(c.text, problems), c.expected);
        EXPECT_EQ(problems, c.problems);
    }
}

// An empty result means the text can be parsed; otherwise it names the first line with a bad byte.
// Tabs, CR and LF are the control bytes accepted here.
TEST(SettingsText, ControlBytesAndBrokenUtf8AreNotTextButUtf8AndTabsAre) {
    struct Case {
        std::string text;
        std::string problem;
    };
    // The NUL case passes its length, 12 bytes for the first line and 1 for the NUL, or the
    // literal would end before it. C0 AF spells a slash in two bytes where one is enough, which
    // UTF-8 forbids. C2 9B is well-formed but decodes to a control character, so the decoded value
    // has to be checked as well as the byte pattern.
    const Case cases[] = {
        {kHandWritten, ""},
        {"mute\t=\ttrue\r\n# \xE2\x80\x94 \xF0\x9F\x8E\xAE\n", ""},
        {std::string("mute = true\n\0", 13), "line 2: not text"},
        {"# ok\n# ok\nmute = true\x1B[2J\n", "line 3: not text"},
        {"\x7F"
         "ELF",
         "line 1: not text"},
        {"# gr\xFC\xDF"
         "e in Latin-1\n",
         "line 1: not text"},
        {"# a cut character \xC3", "line 1: not text"},
        {"# an overlong slash \xC0\xAF\n", "line 1: not text"},
        {"# a C1 control \xC2\x9B"
         "2J\n",
         "line 1: not text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NotTextProblem(c.text), c.problem);
    }
}

// The edit works from the difference between two settings, not from the text alone: a key whose
// value is the same in both is neither rewritten nor added.
TEST(SettingsText, AnEditRewritesOnlyTheChangedValuesAndAppendsTheMissing) {
    std::vector<std::string> problems;
    const DesktopSettings before = ParseSettingsText(kHandWritten, problems);
    DesktopSettings after = before;
    after.fullscreen = false;
    after.windowWidth = 1500;
    after.windowHeight = 1000;
    after.mute = true;
    // Three keys differ. fullscreen and window_size have lines, so their values are replaced
    // there, "1280 x 960" becoming "1500x1000"; mute has none and goes at the end.
    // mute_when_inactive keeps its "yes", and integer_scale, missing but unchanged, is not added.
    const std::string edited = EditSettingsText(kHandWritten, before, after);
    EXPECT_EQ(edited,
              "\xEF\xBB\xBF# my own settings\r\n"
              "# Einstellungen f\xC3\xBCr den gro\xC3\x9F"
              "en Bildschirm\n"
              "[video]\n"
              "fullscreen = false  # on the big screen\n"
              "window_size = 1500x1000\n"
              "\n"
              "[sound]\n"
              "mute_when_inactive = yes\n"
              "vsync = on\n"
              "mute = true\n");
    problems.clear();
    EXPECT_EQ(ParseSettingsText(edited, problems), after);

    // Nothing changed: not a byte moves, spellings and all.
    EXPECT_EQ(EditSettingsText(kHandWritten, before, before), kHandWritten);

    // The line that counts is the last; a bad one is mended in its place; a
    // file without a last line end gets one before the new line.
    const DesktopSettings muted = With([](DesktopSettings& s) { s.mute = true; });
    EXPECT_EQ(EditSettingsText("mute = no\nMUTE = maybe\t; hm\r\n", {}, muted),
              "mute = no\nMUTE = true\t; hm\r\n");
    // The value here is empty, as the comment begins right after the equals sign. The new value
    // goes between the two with a blank on each side.
    EXPECT_EQ(EditSettingsText("mute=#x\n", {}, muted), "mute= true #x\n");
    EXPECT_EQ(EditSettingsText("# end", {}, muted), "# end\nmute = true\n");
}

// Unlike an edit, the new text has a line for every key, including the two mute settings left at
// their defaults here. It must parse back to the same settings with no problems and pass the check
// for text.
TEST(SettingsText, TheFirstFileExplainsEveryKeyAndReadsBackAsWritten) {
    const DesktopSettings settings = With([](DesktopSettings& s) {
        s.fullscreen = true;
        s.windowWidth = 1600;
        s.windowHeight = 1200;
        s.integerScale = true;
    });
    const std::string text = NewSettingsText(settings);
    std::vector<std::string> problems;
    EXPECT_EQ(ParseSettingsText(text, problems), settings);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(NotTextProblem(text), "");
    // Every key's line follows a comment that names its values.
    for (const char* key :
         {"fullscreen = ", "window_size = ", "integer_scale = ", "mute = ", "mute_when_inactive = "}) {
        // The line end in front of the key makes sure it is found at the start of a line and not
        // inside an explaining comment.
        const size_t line = text.find(std::string("\n") + key);
        ASSERT_NE(line, std::string::npos) << key;
        // Searching backwards from the key's line finds the nearest blank line that is followed by
        // a comment. The text from there to the key is the explanation that has to name the
        // values.
        const size_t comment = text.rfind("\n\n#", line - 1);
        ASSERT_NE(comment, std::string::npos) << key;
        const std::string said = text.substr(comment, line - comment);
        EXPECT_TRUE(said.find("true or false") != std::string::npos ||
                    said.find("WIDTHxHEIGHT") != std::string::npos)
            << key << said;
    }
}

}  // namespace
