// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file's text, read and edited line by line so that a file the
// player wrote by hand keeps every line: comments (also after a value),
// blank lines, a byte-order mark, sections and keys this host does not know
// stay as they are, and a change rewrites only the value of its key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct DesktopSettings {
    bool fullscreen = false;
    // The window's size in screen points; 0 x 0: none remembered, the host
    // chooses.
    int windowWidth = 0;
    int windowHeight = 0;
    bool integerScale = false;
    bool mute = false;
    bool muteWhenInactive = false;

    bool operator==(const DesktopSettings&) const = default;
};

// Bounds of a remembered window size; anything outside them is refused.
constexpr int kSettingsMinWindowWidth = 320;
constexpr int kSettingsMinWindowHeight = 240;
constexpr int kSettingsMaxWindowSide = 16384;

// "" when text is text: UTF-8 with no control byte but tab, CR and LF. Else
// what is wrong and on which line ("line 2: not text"); such a file is not
// a settings file at all and is never read or written.
std::string NotTextProblem(std::string_view text);

// The settings the lines give, over the defaults; the last usable line of a
// key counts. Every line that cannot be used adds one problem naming the
// line and why ("line 4: unknown key (colour)"); the rest are taken.
DesktopSettings ParseSettingsText(std::string_view text, std::vector<std::string>& problems);

// text with the keys whose value differs between from and to set to to's:
// the last line naming the key has its value replaced (its spacing and
// comment kept), a key with no line is appended.
std::string EditSettingsText(std::string_view text, const DesktopSettings& from, const DesktopSettings& to);

// The first file this host writes: a comment per key saying what it does
// and what it takes, then the key.
std::string NewSettingsText(const DesktopSettings& settings);
