// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/settings_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "host_common/printable_text.h"

namespace {

// Turns the text of a settings file into a DesktopSettings and back, and patches single values in
// text that already exists. Reading and editing share one path: ForEachLine cuts the text into
// lines, SplitLine finds the key and the value's offsets in each, and the key table gives names
// their meaning. The reader hands the value to TakeValue, while the editor uses the same offsets
// to overwrite it in place. ValueText is the writing side of TakeValue, so what it produces can be
// read again. NotTextProblem stands apart and checks raw bytes only.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class Key { kFullscreen, kWindowSize, kIntegerScale, kMute, kMuteWhenInactive };

// A new setting needs an entry in the table below and a case in both TakeValue and ValueText. The
// table's order is also the order of keys in a new file and of keys appended to an old one.
struct KeyInfo {
    Key key;
    std::string_view name;
    std::string_view comment;  // the lines above the key in a new file
};

constexpr std::array kKeys = {
    KeyInfo{Key::kFullscreen, "fullscreen", "# Start in full screen (Alt+Enter switches): true or false.\n"},
    KeyInfo{Key::kWindowSize, "window_size",
            "# The window's size when it is not in full screen: WIDTHxHEIGHT from\n"
            "# 320x240 to 16384x16384, or none to let the game choose.\n"},
    KeyInfo{Key::kIntegerScale, "integer_scale",
            "# Show the picture only at whole multiples, in black bars (Ctrl+F7\n"
            "# switches): true or false.\n"},
    KeyInfo{Key::kMute, "mute", "# Start with the sound off (Ctrl+F8 switches): true or false.\n"},
    KeyInfo{Key::kMuteWhenInactive, "mute_when_inactive",
            "# Keep quiet while another window has the keyboard: true or false.\n"},
};

// The carriage return counts as a blank so that a CRLF file reads like any other: "mute = true\r"
// gives the value "true", and an edit leaves the \r after it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The sizes are compared first because std::equal takes b's length from a and would read past a
// shorter b. Only ASCII letters are folded, whatever the locale.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// An empty value matches no word and gives nullopt, so a bare "mute =" is reported rather than
// taken as false.
std::optional<bool> ParseBool(std::string_view value) {
    for (std::string_view yes : {"true", "yes", "on", "1"}) {
        if (SameIgnoringCase(value, yes)) return true;
    }
    for (std::string_view no : {"false", "no", "off", "0"}) {
        if (SameIgnoringCase(value, no)) return false;
    }
    return std::nullopt;
}

std::optional<int> ParseSide(std::string_view text) {
    text = Trim(text);
    // Five characters are enough for the largest side, 16384, and few enough that the number
    // cannot overflow an int.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end must be checked too: in
    // "1280x960x2" the second side is "960x2", which stops after 960 and is refused.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "1280x960", "1280 x 960", "1280X960"; both sides within the bounds.
bool ParseWindowSize(std::string_view value, int& width, int& height) {
    const size_t cross = value.find_first_of("xX");
    if (cross == std::string_view::npos) return false;
    const std::optional<int> w = ParseSide(value.substr(0, cross));
    const std::optional<int> h = ParseSide(value.substr(cross + 1));
    if (!w || !h) return false;
    if (*w < kSettingsMinWindowWidth || *w > kSettingsMaxWindowSide) return false;
    if (*h < kSettingsMinWindowHeight || *h > kSettingsMaxWindowSide) return false;
    // Written only after both sides have passed, so a refused value leaves the size from an
    // earlier line as it was.
    width = *w;
    height = *h;
    return true;
}

// The pointer is into the constant table and stays good for the whole run; null means that no key
// has this name.
const KeyInfo* FindKey(std::string_view name) {
    for (const KeyInfo& info : kKeys) {
        if (SameIgnoringCase(name, info.name)) return &info;
    }
    return nullptr;
}

// One line taken apart; offsets are into the line.
struct SettingsLine {
    enum class Kind { kNothing, kPair, kNotPair } kind = Kind::kNothing;
    // A view into the line given to SplitLine, good only as long as that line's text is neither
    // changed nor freed.
    std::string_view key;
    size_t valueBegin = 0;  // the value, without its blanks and comment
    size_t valueEnd = 0;
};

SettingsLine SplitLine(std::string_view line) {
    SettingsLine split;
    const std::string_view trimmed = Trim(line);
    // Comments, blank lines and section headers carry nothing to take.
    if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';' || trimmed.front() == '[')
        return split;
    // The first equals sign divides the line, so "a = b = c" has the key "a" and the value "b =
    // c". A line such as "= 3" is still a pair, with an empty key that matches no name.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        split.kind = SettingsLine::Kind::kNotPair;
        return split;
    }
    split.kind = SettingsLine::Kind::kPair;
    split.key = Trim(line.substr(0, equals));
    // A value ends at the first # or ;, so it can contain neither. In "mute = yes # night" the
    // equals sign is at 5 and the # at 11; trimming the blanks leaves 7 to 10, which is "yes".
    size_t end = line.find_first_of("#;", equals + 1);
    if (end == std::string_view::npos) end = line.size();
    size_t begin = equals + 1;
    while (begin < end && IsBlank(line[begin])) ++begin;
    while (end > begin && IsBlank(line[end - 1])) --end;
    split.valueBegin = begin;
    split.valueEnd = end;
    return split;
}

// Takes value for key into settings; "" when it was taken, else why not.
std::string TakeValue(Key key, std::string_view value, DesktopSettings& settings) {
    if (key == Key::kWindowSize) {
        // A size of 0 x 0 stands for none, and ValueText turns it back into the same word.
        if (SameIgnoringCase(value, "none")) {
            settings.windowWidth = 0;
            settings.windowHeight = 0;
            return "";
        }
        if (ParseWindowSize(value, settings.windowWidth, settings.windowHeight)) return "";
        return "not WIDTHxHEIGHT within 320x240 and 16384x16384";
    }
    const std::optional<bool> parsed = ParseBool(value);
    if (!parsed) return "not true or false";
    switch (key) {
        case Key::kFullscreen:
            settings.fullscreen = *parsed;
            break;
        case Key::kIntegerScale:
            settings.integerScale = *parsed;
            break;
        case Key::kMute:
            settings.mute = *parsed;
            break;
        case Key::kMuteWhenInactive:
            settings.muteWhenInactive = *parsed;
            break;
        // Dealt with before the switch; the case is here so that the switch names every key.
        case Key::kWindowSize:
            break;
    }
    return "";
}

std::string ValueText(Key key, const DesktopSettings& settings) {
    auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    switch (key) {
        case Key::kFullscreen:
            return flag(settings.fullscreen);
        case Key::kWindowSize:
            // One side at zero or below is enough to write none, since such a size would be
            // refused when read back.
            if (settings.windowWidth <= 0 || settings.windowHeight <= 0) return "none";
            return std::to_string(settings.windowWidth) + "x" + std::to_string(settings.windowHeight);
        case Key::kIntegerScale:
            return flag(settings.integerScale);
        case Key::kMute:
            return flag(settings.mute);
        case Key::kMuteWhenInactive:
            return flag(settings.muteWhenInactive);
    }
    return "";
}

// Calls visit(lineNumber, begin, line) for every line of text, the BOM left
// out of the first.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    // begin counts from the start of the whole text, byte-order mark included, so that an editor
    // can add a line's own offsets to it.
    size_t begin = text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    int number = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        visit(++number, begin, text.substr(begin, end - begin));
        // Steps over the newline. A final newline therefore adds no empty line after it, and
        // without one begin passes the end and the loop stops.
        begin = end + 1;
    }
}

}  // namespace

std::string NotTextProblem(std::string_view text) {
    int line = 1;
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.front());
        // A byte that PrintableText keeps as it is is text; so are the
        // line's own blanks and end.
        const bool blank = byte == '\t' || byte == '\r' || byte == '\n';
        size_t length = 1;
        if (!blank) {
            if (byte < 0x80) {
                if (byte < 0x20 || byte == 0x7F) return "line " + std::to_string(line) + ": not text";
            } else {
                // In UTF-8 a byte from 0x80 up is never a character alone, so 2, 3 and 4 bytes are
                // tried until PrintableText returns them unchanged. A sequence cut off by the end
                // of the text runs out of bytes and is refused below.
                length = 2;
                while (length <= 4 && length <= text.size()) {
                    const std::string_view character = text.substr(0, length);
                    if (PrintableText(character) == character) break;
                    ++length;
                }
                if (length > 4 || length > text.size()) return "line " + std::to_string(line) + ": not text";
            }
        }
        // Counted after the checks, so a bad byte is reported with the number of the line it is
        // on.
        if (byte == '\n') ++line;
        text.remove_prefix(length);
    }
    return "";
}

DesktopSettings ParseSettingsText(std::string_view text, std::vector<std::string>& problems) {
    DesktopSettings settings;
    ForEachLine(text, [&](int number, size_t, std::string_view line) {
        const SettingsLine split = SplitLine(line);
        // A return in here ends only this line's turn; the walk goes on with the next one.
        if (split.kind == SettingsLine::Kind::kNothing) return;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (split.kind == SettingsLine::Kind::kNotPair) {
            problems.push_back(where + "not key = value");
            return;
        }
        const KeyInfo* info = FindKey(split.key);
        if (info == nullptr) {
            problems.push_back(where + "unknown key (" + PrintableText(split.key, PrintableRange::kUtf8, 40) +
                               ")");
            return;
        }
        const std::string_view value = line.substr(split.valueBegin, split.valueEnd - split.valueBegin);
        // A later line for the same key overwrites an earlier one, but only if its value is good:
        // "mute = on" followed by "mute = maybe" leaves mute on and adds a problem.
        const std::string why = TakeValue(info->key, value, settings);
        if (!why.empty()) problems.push_back(where + std::string(info->name) + " is " + why);
    });
    return settings;
}

std::string EditSettingsText(std::string_view text, const DesktopSettings& from, const DesktopSettings& to) {
    std::string edited(text);
    for (const KeyInfo& info : kKeys) {
        const std::string wanted = ValueText(info.key, to);
        // Compared as written text, so a key whose value would read the same is left alone, even
        // if the file spells it another way, such as "yes" for true.
        if (ValueText(info.key, from) == wanted) continue;
        // The last line naming the key is the one that counts once it holds
        // a good value.
        size_t valueBegin = std::string::npos;
        size_t valueEnd = 0;
        // Searched afresh for each key, because an earlier replacement or appended line may have
        // moved the offsets. The text is changed only after the walk, as the lines are views into
        // it.
        ForEachLine(edited, [&](int, size_t begin, std::string_view line) {
            const SettingsLine split = SplitLine(line);
            if (split.kind == SettingsLine::Kind::kPair && SameIgnoringCase(split.key, info.name)) {
                valueBegin = begin + split.valueBegin;
                valueEnd = begin + split.valueEnd;
            }
        });
        if (valueBegin != std::string::npos) {
            // "key =# note" has no blank before the comment: give it one.
            const bool commentFollows =
                valueEnd < edited.size() && (edited[valueEnd] == '#' || edited[valueEnd] == ';');
            const bool blankBefore = valueBegin > 0 && IsBlank(edited[valueBegin - 1]);
            // With an empty value the range is empty and this inserts: "mute =# note" becomes
            // "mute = true # note". In "mute = no # note" the value is followed by its own blank,
            // so no second one is added.
            edited.replace(valueBegin, valueEnd - valueBegin,
                           (blankBefore ? "" : " ") + wanted + (commentFollows ? " " : ""));
            continue;
        }
        // Without this the new key would run on from an unfinished last line.
        if (!edited.empty() && edited.back() != '\n') edited += '\n';
        edited += std::string(info.name) + " = " + wanted + "\n";
    }
    return edited;
}

std::string NewSettingsText(const DesktopSettings& settings) {
    std::string text =
        "# ZIRK's settings. The game writes a key here when the player changes it\n"
        "# and keeps every other line; edit it freely while the game is not running\n"
        "# (delete the file to go back to the defaults).\n";
    for (const KeyInfo& info : kKeys) {
        text += "\n";
        text += info.comment;
        // Every key is written, defaults included, in the form ParseSettingsText reads.
        text += std::string(info.name) + " = " + ValueText(info.key, settings) + "\n";
    }
    return text;
}
