// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/replay_format.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace {

// Turns a recorded game, a Replay, into two interchangeable forms and back: lines of words for a
// file, and a compact URL-safe string for a link. The writers trust the replay they are given and
// check nothing, so ReplayProblem, which states the rules of a sound replay, belongs before them.
// Both readers take input of unknown quality: they check the total size first, walk the input
// front to back through a small cursor struct (TextReader or ByteReader), and finish with
// ReplayProblem. The cursor keeps the first error, and a reader's result counts only when its ok
// flag is set. Writer and reader of a form must agree on the order of fields, so a change to one
// needs the same change to the other.
constexpr int32_t kCentisecondsPerDay = 8640000;
// Bounds the name in ProgramNameSound and also the length prefix that ReplayFromLink accepts, so
// both forms take the same names.
constexpr size_t kMaxProgramLength = 40;
constexpr char kTextHeader[] = "ZIRK REPLAY";

// The accepted characters include no blank and no line break, so the name stays one word on its
// line of the text form. An empty name is refused because it would leave an empty word there,
// which SplitWords rejects.
bool ProgramNameSound(std::string_view name) {
    if (name.empty() || name.size() > kMaxProgramLength) return false;
    for (const char c : name) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           c == '.' || c == '-' || c == '+' || c == '~' || c == '_';
        if (!plain) return false;
    }
    return true;
}

// Turns an index from 0 into a number from 1, so index 0 gives "key 1".
std::string KeyName(size_t index) { return "key " + std::to_string(index + 1); }

// ---- text form ------------------------------------------------------------

// Splits a line into words at single blanks; an empty word (two blanks, a
// leading or trailing blank) makes the line unsound.
bool SplitWords(std::string_view line, std::vector<std::string_view>& words) {
    // The words are views into the line's own storage, so that text has to outlive them. On
    // success there is at least one word, which lets callers look at words[0] without a size
    // check; after a failure the list may be half filled.
    words.clear();
    size_t at = 0;
    for (;;) {
        const size_t blank = line.find(' ', at);
        const std::string_view word =
            line.substr(at, blank == std::string_view::npos ? line.npos : blank - at);
        if (word.empty()) return false;
        words.push_back(word);
        if (blank == std::string_view::npos) return true;
        // Steps over one blank only. With "a  b" the next search starts on the second blank, gives
        // an empty word and fails; a blank at the line's end does the same.
        at = blank + 1;
    }
}

// A decimal number without sign or leading zeros, at most `limit`.
bool ReadNumber(std::string_view word, int64_t limit, int64_t& value) {
    // Nineteen digits reach at most 9999999999999999999, which still fits 64 unsigned bits.
    // Refusing leading zeros leaves one spelling per number: "0" passes, "00" and "07" do not.
    if (word.empty() || word.size() > 19 || (word.size() > 1 && word[0] == '0')) return false;
    uint64_t parsed = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    // from_chars stops quietly at the first character that is no digit, so "12x" would read as 12
    // without the comparison of the end pointer.
    if (error != std::errc{} || end != word.data() + word.size()) return false;
    // Compared while still unsigned: a nineteen-digit value can exceed the signed range, and
    // casting first could make it negative and slip below the limit. The caller's value is written
    // only once everything has passed.
    if (parsed > uint64_t(limit)) return false;
    value = int64_t(parsed);
    return true;
}

// Lower case only, as the "%02x" and "%06x" of the writers produce; -1 marks any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool ReadHexByte(std::string_view word, uint8_t& byte) {
    if (word.size() != 2 || HexDigit(word[0]) < 0 || HexDigit(word[1]) < 0) return false;
    byte = uint8_t(HexDigit(word[0]) * 16 + HexDigit(word[1]));
    return true;
}

// The reverse of ReplayKeyWord: "0d" gives the single byte 13, "00:48" gives a NUL and the byte
// 0x48. IsReplayKey then refuses words that are well formed but no key, such as "00" or "41:48".
// The output may already be changed when the answer is false.
bool ReadKeyWord(std::string_view word, std::string& bytes) {
    uint8_t first = 0;
    uint8_t second = 0;
    if (word.size() == 2 && ReadHexByte(word, first)) {
        bytes.assign(1, char(first));
    } else if (word.size() == 5 && word[2] == ':' && ReadHexByte(word.substr(0, 2), first) &&
               ReadHexByte(word.substr(3), second)) {
        bytes = {char(first), char(second)};
    } else {
        return false;
    }
    return IsReplayKey(bytes);
}

// Walks the text line by line. The offset `at` is where the next line starts, and lineNumber is
// the line handed out last, counted from 1, so a failure noted while a line is being parsed names
// that line.
struct TextReader {
    std::string_view text;
    size_t at = 0;
    int lineNumber = 0;
    std::string error;

    // The next line without its end; false at the text's end.
    bool NextLine(std::string_view& line) {
        // A clean end leaves the error empty, unlike a cut-off line. Callers rely on the
        // difference to say which part of the replay is absent.
        if (at >= text.size()) return false;
        const size_t end = text.find('\n', at);
        // A last line without its line feed is refused even if its words look whole, since "start
        // 12" may be the beginning of "start 1234". The count goes up first so that the message
        // names the unfinished line.
        if (end == std::string_view::npos) {
            ++lineNumber;
            error = "line " + std::to_string(lineNumber) + ": the text ends without a line end (truncated?)";
            return false;
        }
        line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        return true;
    }

    // Keeps an error that is already there, so the cause found deepest, such as a truncated line
    // in NextLine, is not replaced by the caller's more general message. Returning false lets a
    // check fail in one statement.
    bool Fail(const std::string& what) {
        if (error.empty()) error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    }

    // The next line as words, the first of them `name`, and `count` words
    // after it.
    bool Expect(std::string_view name, size_t count, std::vector<std::string_view>& words) {
        std::string_view line;
        if (!NextLine(line)) {
            if (error.empty())
                error = "the replay ends before its " + std::string(name) + " line (truncated?)";
            return false;
        }
        // The order matters: words[0] may be read only after SplitWords has succeeded, because it
        // can leave the list empty.
        if (!SplitWords(line, words) || words[0] != name)
            return Fail("a " + std::string(name) + " line was expected");
        if (words.size() != count + 1)
            return Fail("the " + std::string(name) + " line wants " + std::to_string(count) + " values");
        return true;
    }
};

// ---- link form ------------------------------------------------------------

constexpr char kLinkAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Writes seven bits per byte, the lowest first, with the top bit set on every byte but the last.
// 300 becomes AC 02: the low seven bits are 2C, plus the 80 mark, and 300 >> 7 is 2. Zero still
// takes one byte.
void PutNumber(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(char(uint8_t(value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

// Cursor over the decoded bytes of a link, the counterpart of TextReader. It only views the bytes,
// so their string must stay alive and unchanged while reading. `at` never passes the end as long
// as whoever moves it by hand checks the remaining length first.
struct ByteReader {
    std::string_view bytes;
    size_t at = 0;
    std::string error;

    bool Fail(const std::string& what) {
        if (error.empty()) error = what;
        return false;
    }
    bool Byte(uint8_t& value, const std::string& what) {
        if (at >= bytes.size()) return Fail("the link ends within " + what + " (truncated?)");
        value = uint8_t(bytes[at++]);
        return true;
    }
    // Undoes PutNumber: AC 02 gives 2C + (2 << 7) = 44 + 256 = 300. The name in `what` is used for
    // the error text alone.
    bool Number(uint64_t limit, uint64_t& value, const std::string& what) {
        value = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t byte = 0;
            if (!Byte(byte, what)) return false;
            // Nine bytes, with shifts 0 to 56, fill 63 bits, so the result also fits a signed
            // 64-bit value. A tenth byte is refused before it is shifted in, which also ends an
            // endless run of continuation bytes.
            if (shift > 56) return Fail(what + " is out of range");
            value |= uint64_t(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) break;
        }
        if (value > limit) return Fail(what + " is out of range");
        return true;
    }
};

}  // namespace

const char* ReplayProgramVersion() { return ZIRK_VERSION; }

int64_t ReplayTotal(const Replay& replay) {
    // Summed in 64 bits, so adding several 32-bit times cannot overflow. No times give 0.
    int64_t total = 0;
    for (const int32_t seconds : replay.levelTimes) total += seconds;
    return total;
}

// A key is one byte other than NUL, or a NUL followed by one byte of any value. So the first byte
// alone tells how long the key is, and ReplayFromLink needs no length for it.
bool IsReplayKey(std::string_view bytes) {
    if (bytes.size() == 1) return bytes[0] != '\0';
    return bytes.size() == 2 && bytes[0] == '\0';
}

std::string ReplayKeyWord(std::string_view bytes) {
    char word[8];
    // Two bytes give a word such as "00:48", one byte a word such as "0d". No bytes at all give
    // "00", which ReadKeyWord refuses. The longest word takes six characters with its terminator.
    if (bytes.size() == 2)
        std::snprintf(word, sizeof word, "%02x:%02x", uint8_t(bytes[0]), uint8_t(bytes[1]));
    else
        std::snprintf(word, sizeof word, "%02x", bytes.empty() ? 0u : unsigned(uint8_t(bytes[0])));
    return word;
}

// Returns the first broken rule in words, or an empty string for a sound replay. Levels and keys
// are named by their number from 1, because a replay that did not come from text has no line to
// point at.
std::string ReplayProblem(const Replay& replay) {
    if (!ProgramNameSound(replay.program)) return "the program's version is not a plain name";
    // Both forms have room for just 24 bits: six hex digits in the text, three bytes in the link.
    if (replay.generatorState > 0xFFFFFF) return "the generator's state has more than 24 bits";
    // A day has 24 * 60 * 60 * 100 = 8640000 hundredths, so the last valid start is 8639999, or
    // 23:59:59.99.
    if (replay.startOfDay < 0 || replay.startOfDay >= kCentisecondsPerDay)
        return "the start is no time of day";
    if (replay.levels.size() != kReplayLevelCount) return "a replay holds eight levels";
    if (replay.levelTimes.size() != kReplayLevelCount) return "the tally holds eight times";
    int64_t before = 0;
    for (size_t n = 0; n < replay.levels.size(); ++n) {
        const ReplayLevel& level = replay.levels[n];
        const std::string name = "level " + std::to_string(n + 1);
        // Equal times are allowed, so a level may start the moment the one before it ended. For
        // the first level the comparison is with 0, which also rules out a negative start. This
        // order keeps the differences that ReplayToLink stores from being negative.
        if (level.startTime < before) return name + ": starts before the level before it ends";
        if (level.endTime < level.startTime) return name + ": ends before it starts";
        if (level.endTime > kReplayMaxCentiseconds) return name + ": its time is out of range";
        if (level.endRead < 0 || level.endRead > kReplayMaxReads)
            return name + ": its readings are out of range";
        before = level.endTime;
    }
    // The tally counts whole seconds while the level times count hundredths, hence the division by
    // 100.
    for (const int32_t seconds : replay.levelTimes)
        if (seconds < 0 || seconds > kReplayMaxCentiseconds / 100)
            return "a time of the tally is out of range";
    if (replay.keys.size() > kReplayMaxKeys) return "more keys than a game can hold";
    for (size_t i = 0; i < replay.keys.size(); ++i) {
        const ReplayKey& key = replay.keys[i];
        if (!IsReplayKey(key.bytes)) return KeyName(i) + ": the bytes are no key";
        if (key.polls < 0 || key.polls > kReplayMaxPolls) return KeyName(i) + ": its poll is out of range";
        if (key.time < 0 || key.time > kReplayMaxCentiseconds)
            return KeyName(i) + ": its time is out of range";
        // Polls and times may stand still from key to key but not go back. ReplayToLink stores the
        // steps as unsigned numbers, where a step back would turn into a huge one.
        if (i > 0 && (key.polls < replay.keys[i - 1].polls || key.time < replay.keys[i - 1].time))
            return KeyName(i) + ": goes in before the key before it";
    }
    if (replay.tallyPolls < 0 || replay.tallyPolls > kReplayMaxPolls)
        return "the tally's poll is out of range";
    // Looking at the last key is enough, since the loop above has shown that no earlier key has a
    // higher poll.
    if (!replay.keys.empty() && replay.keys.back().polls > replay.tallyPolls)
        return "key " + std::to_string(replay.keys.size()) + ": goes in after the tally";
    return "";
}

// ---- text form ------------------------------------------------------------

std::string ReplayToText(const Replay& replay) {
    // The first line carries the format's version, so a reader can refuse a newer format before it
    // meets lines it does not know.
    std::string text = std::string(kTextHeader) + " " + std::to_string(kReplayFormatVersion) + "\n";
    char generator[16];
    // Padded with zeros to the six digits ReplayFromText insists on: a state of 0xA1F3 becomes
    // "00a1f3".
    std::snprintf(generator, sizeof generator, "%06x", unsigned(replay.generatorState));
    text += "program " + replay.program + "\n";
    text += "difficulty " + std::to_string(replay.difficulty) + "\n";
    text += "generator " + std::string(generator) + "\n";
    text += "start " + std::to_string(replay.startOfDay) + "\n";
    for (size_t n = 0; n < replay.levels.size(); ++n) {
        const ReplayLevel& level = replay.levels[n];
        text += "level " + std::to_string(n + 1) + " " + std::to_string(level.startTime) + " " +
                std::to_string(level.endTime) + " " + std::to_string(level.endRead) + "\n";
    }
    // No count of keys is written. The reader takes key lines until another word comes first, so
    // the polls line has to follow directly.
    for (const ReplayKey& key : replay.keys)
        text += "key " + std::to_string(key.polls) + " " + std::to_string(key.time) + " " +
                ReplayKeyWord(key.bytes) + "\n";
    text += "polls " + std::to_string(replay.tallyPolls) + "\n";
    text += "tally";
    for (const int32_t seconds : replay.levelTimes) text += " " + std::to_string(seconds);
    // The closing line shows that nothing was lost at the end: a text cut off anywhere before it
    // is refused by the reader.
    text += "\nend\n";
    return text;
}

ReplayReadResult ReplayFromText(std::string_view text) {
    ReplayReadResult result;
    if (text.empty()) {
        result.error = "the replay is empty";
        return result;
    }
    // Tested before any parsing, so the work and memory spent on a text have a bound.
    if (text.size() > kReplayMaxTextBytes) {
        result.error = "the replay is larger than any game (" + std::to_string(text.size()) + " bytes)";
        return result;
    }
    TextReader reader{text, 0, 0, {}};
    Replay& replay = result.replay;
    std::vector<std::string_view> words;
    int64_t value = 0;
    // Every exit after this point goes through here. The error is copied at the moment of the
    // call, which is why the failing returns below call reader.Fail first and done second, joined
    // by a comma. A failed result still carries the fields read so far.
    const auto done = [&](bool ok) {
        result.ok = ok;
        if (!ok) result.error = reader.error.empty() ? "the replay is unsound" : reader.error;
        return result;
    };

    std::string_view line;
    // The header constant holds a blank, so the line splits into three words and the first two are
    // joined again for the comparison. If the line could not be read at all, the earlier
    // truncation error stands.
    if (!reader.NextLine(line) || !SplitWords(line, words) || words.size() != 3 ||
        std::string(words[0]) + " " + std::string(words[1]) != kTextHeader)
        return (reader.Fail("this is no ZIRK replay"), done(false));
    if (!ReadNumber(words[2], 1000000, value))
        return (reader.Fail("the format's version is no number"), done(false));
    if (value > kReplayFormatVersion)
        return (
            reader.Fail("format version " + std::to_string(value) + " is newer than this program reads (" +
                        std::to_string(kReplayFormatVersion) + ")"),
            done(false));
    if (value < 1) return (reader.Fail("format version 0 does not exist"), done(false));

    if (!reader.Expect("program", 1, words)) return done(false);
    replay.program = std::string(words[1]);
    if (!ProgramNameSound(replay.program))
        return (reader.Fail("the program's version is not a plain name"), done(false));

    if (!reader.Expect("difficulty", 1, words)) return done(false);
    {
        // ReadNumber takes no sign, so the minus is removed here and put back below. A lone "-" is
        // left as it is and fails as a number.
        const bool negative = words[1].size() > 1 && words[1][0] == '-';
        if (!ReadNumber(negative ? words[1].substr(1) : words[1], 32767, value))
            return (reader.Fail("the difficulty is no 16-bit number"), done(false));
        replay.difficulty = int16_t(negative ? -value : value);
    }

    if (!reader.Expect("generator", 1, words)) return done(false);
    if (words[1].size() != 6) return (reader.Fail("the generator's state wants six hex digits"), done(false));
    replay.generatorState = 0;
    for (const char c : words[1]) {
        if (HexDigit(c) < 0) return (reader.Fail("the generator's state wants six hex digits"), done(false));
        // Each digit moves the earlier ones up by four bits; six digits give at most 0xFFFFFF, the
        // 24 bits that ReplayProblem allows.
        replay.generatorState = replay.generatorState * 16 + uint32_t(HexDigit(c));
    }

    if (!reader.Expect("start", 1, words)) return done(false);
    if (!ReadNumber(words[1], kCentisecondsPerDay - 1, value))
        return (reader.Fail("the start is no time of day in hundredths"), done(false));
    replay.startOfDay = int32_t(value);

    for (int n = 1; n <= kReplayLevelCount; ++n) {
        if (!reader.Expect("level", 4, words)) return done(false);
        ReplayLevel level{};
        // Levels have to come in order. A number above n fails the limit, a smaller one the
        // comparison, so a repeated or skipped level is noticed on its own line.
        if (!ReadNumber(words[1], n, value) || value != n)
            return (reader.Fail("level " + std::to_string(n) + " was expected"), done(false));
        if (!ReadNumber(words[2], kReplayMaxCentiseconds, level.startTime) ||
            !ReadNumber(words[3], kReplayMaxCentiseconds, level.endTime))
            return (reader.Fail("a time is no number or out of range"), done(false));
        if (!ReadNumber(words[4], kReplayMaxReads, level.endRead))
            return (reader.Fail("the readings are no number or out of range"), done(false));
        replay.levels.push_back(level);
    }

    for (;;) {
        if (!reader.NextLine(line)) {
            if (reader.error.empty()) reader.error = "the replay ends before its tally (truncated?)";
            return done(false);
        }
        if (!SplitWords(line, words)) return (reader.Fail("a key or the tally was expected"), done(false));
        // Leaves the loop with the words of the first line that is no key still in place; the
        // check for the polls line after the loop uses them without reading another line.
        if (words[0] != "key") break;
        if (words.size() != 4) return (reader.Fail("the key line wants 3 values"), done(false));
        // Checked before the key is parsed and stored, so the list never grows beyond the limit.
        if (replay.keys.size() == kReplayMaxKeys)
            return (reader.Fail("more keys than a game can hold"), done(false));
        ReplayKey key{};
        if (!ReadNumber(words[1], kReplayMaxPolls, key.polls))
            return (reader.Fail("the key's poll is no number or out of range"), done(false));
        if (!ReadNumber(words[2], kReplayMaxCentiseconds, key.time))
            return (reader.Fail("the key's time is no number or out of range"), done(false));
        if (!ReadKeyWord(words[3], key.bytes))
            return (reader.Fail("\"" + std::string(words[3].substr(0, 8)) + "\" is no key"), done(false));
        // ReplayProblem tests the same order at the end, but here the error can still name the
        // line it is on.
        if (!replay.keys.empty() &&
            (key.polls < replay.keys.back().polls || key.time < replay.keys.back().time))
            return (reader.Fail("the key goes in before the key before it"), done(false));
        replay.keys.push_back(std::move(key));
    }
    if (words[0] != "polls" || words.size() != 2)
        return (reader.Fail("a key or the polls line was expected"), done(false));
    if (!ReadNumber(words[1], kReplayMaxPolls, replay.tallyPolls))
        return (reader.Fail("the tally's poll is no number or out of range"), done(false));
    if (!reader.Expect("tally", kReplayLevelCount, words)) return done(false);
    for (size_t n = 1; n < words.size(); ++n) {
        if (!ReadNumber(words[n], kReplayMaxCentiseconds / 100, value))
            return (reader.Fail("a time of the tally is no number or out of range"), done(false));
        replay.levelTimes.push_back(int32_t(value));
    }
    if (!reader.NextLine(line)) {
        if (reader.error.empty()) reader.error = "the replay ends before its end line (truncated?)";
        return done(false);
    }
    if (line != "end") return (reader.Fail("the end line was expected"), done(false));
    // After a good end line the position must be the very end of the text; even one further blank
    // line is refused. No line was read for the surplus, so the count is raised by hand to name
    // the line after "end".
    if (reader.at != text.size()) {
        ++reader.lineNumber;
        return (reader.Fail("more follows the end line"), done(false));
    }
    // Whole-replay checks name their level or key themselves.
    reader.error = ReplayProblem(replay);
    // An empty string from ReplayProblem means success; otherwise its text becomes the error as it
    // stands, without a line number.
    return done(reader.error.empty());
}

// ---- link form ------------------------------------------------------------

std::string ReplayToLink(const Replay& replay) {
    // Builds the bytes first and encodes them as characters afterwards. The replay must already
    // satisfy ReplayProblem, because the differences below are cast to unsigned without a check.
    std::string bytes;
    bytes.push_back(char(kReplayFormatVersion));
    PutNumber(bytes, replay.program.size());
    bytes += replay.program;
    // The difficulty folded so that a small negative one stays short.
    PutNumber(bytes, replay.difficulty >= 0 ? uint64_t(replay.difficulty) * 2
                                            : uint64_t(-replay.difficulty) * 2 - 1);
    bytes.push_back(char(replay.generatorState >> 16));
    bytes.push_back(char(replay.generatorState >> 8));
    bytes.push_back(char(replay.generatorState));
    PutNumber(bytes, uint64_t(replay.startOfDay));
    // Times are stored as steps to keep the numbers short. If one level ends at 5000 and the next
    // runs from 5200 to 9000, the next one is stored as 200 and 3800.
    int64_t before = 0;
    for (const ReplayLevel& level : replay.levels) {
        PutNumber(bytes, uint64_t(level.startTime - before));
        PutNumber(bytes, uint64_t(level.endTime - level.startTime));
        PutNumber(bytes, uint64_t(level.endRead));
        before = level.endTime;
    }
    for (const int32_t seconds : replay.levelTimes) PutNumber(bytes, uint64_t(seconds));
    PutNumber(bytes, uint64_t(replay.tallyPolls));
    // The bytes have no end mark, so the count tells the reader how many keys to expect.
    PutNumber(bytes, replay.keys.size());
    int64_t polls = 0;
    int64_t time = 0;
    for (const ReplayKey& key : replay.keys) {
        PutNumber(bytes, uint64_t(key.polls - polls));
        PutNumber(bytes, uint64_t(key.time - time));
        bytes += key.bytes;  // a NUL first says a scan code follows
        polls = key.polls;
        time = key.time;
    }

    std::string link;
    // Four characters per three bytes, rounded up: 4 bytes give (16 + 2) / 3 = 6 characters.
    link.reserve((bytes.size() * 4 + 2) / 3);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The last group may be short: one byte gives two characters and two bytes give three. No
        // padding is added, so the reader works from the length alone.
        const size_t left = bytes.size() - i;
        const uint32_t group = uint32_t(uint8_t(bytes[i])) << 16 |
                               (left > 1 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0) |
                               (left > 2 ? uint32_t(uint8_t(bytes[i + 2])) : 0);
        link.push_back(kLinkAlphabet[(group >> 18) & 63]);
        link.push_back(kLinkAlphabet[(group >> 12) & 63]);
        if (left > 1) link.push_back(kLinkAlphabet[(group >> 6) & 63]);
        if (left > 2) link.push_back(kLinkAlphabet[group & 63]);
    }
    return link;
}

ReplayReadResult ReplayFromLink(std::string_view link) {
    ReplayReadResult result;
    if (link.empty()) {
        result.error = "the link holds no replay";
        return result;
    }
    if (link.size() > kReplayMaxTextBytes) {
        result.error = "the link is longer than any game (" + std::to_string(link.size()) + " characters)";
        return result;
    }
    // A group has two, three or four characters. A single one left over carries six bits, too few
    // for a byte, so it can only come from a cut.
    if (link.size() % 4 == 1) {
        result.error = "the link is cut short within a character group (truncated?)";
        return result;
    }
    // Reverse table of the alphabet, with -1 for characters outside it. The index is cast to
    // unsigned because a plain char may be negative.
    std::array<int8_t, 256> sextet{};
    sextet.fill(-1);
    for (int i = 0; i < 64; ++i) sextet[uint8_t(kLinkAlphabet[i])] = int8_t(i);
    std::string bytes;
    bytes.reserve(link.size() * 3 / 4);
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < link.size(); ++i) {
        const int8_t value = sextet[uint8_t(link[i])];
        if (value < 0) {
            result.error = "character " + std::to_string(i + 1) + " of the link is not URL-safe";
            return result;
        }
        group = (group << 6) | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(char((group >> bits) & 0xFF));
        }
    }

    ByteReader reader{bytes, 0, {}};
    Replay& replay = result.replay;
    uint64_t value = 0;
    const auto done = [&](bool ok) {
        result.ok = ok;
        if (!ok) result.error = reader.error.empty() ? "the link is unsound" : reader.error;
        return result;
    };
    uint8_t version = 0;
    if (!reader.Byte(version, "the version")) return done(false);
    if (version > kReplayFormatVersion)
        return (
            reader.Fail("format version " + std::to_string(version) + " is newer than this program reads (" +
                        std::to_string(kReplayFormatVersion) + ")"),
            done(false));
    if (version < 1) return (reader.Fail("format version 0 does not exist"), done(false));
    if (!reader.Number(kMaxProgramLength, value, "the program's version")) return done(false);
    // Needed before substr, which would quietly return fewer bytes. The position would then pass
    // the end, and later subtractions from the size would wrap around.
    if (bytes.size() - reader.at < value)
        return (reader.Fail("the link ends within the program's version (truncated?)"), done(false));
    replay.program = bytes.substr(reader.at, size_t(value));
    reader.at += size_t(value);
    if (!reader.Number(65536, value, "the difficulty")) return done(false);
    // Undoes the folding: even values are the non-negative numbers and odd ones the negative. 4
    // gives 2, and 3 gives -(4 / 2) = -2.
    replay.difficulty = int16_t(value % 2 == 0 ? int64_t(value / 2) : -int64_t((value + 1) / 2));
    for (int i = 0; i < 3; ++i) {
        uint8_t byte = 0;
        if (!reader.Byte(byte, "the generator's state")) return done(false);
        // The highest byte comes first, in the order ReplayToLink writes them.
        replay.generatorState = (replay.generatorState << 8) | byte;
    }
    if (!reader.Number(kCentisecondsPerDay - 1, value, "the start")) return done(false);
    replay.startOfDay = int32_t(value);
    int64_t before = 0;
    for (int n = 1; n <= kReplayLevelCount; ++n) {
        const std::string name = "level " + std::to_string(n);
        uint64_t start = 0, length = 0, reads = 0;
        if (!reader.Number(uint64_t(kReplayMaxCentiseconds), start, name + "'s start") ||
            !reader.Number(uint64_t(kReplayMaxCentiseconds), length, name + "'s time") ||
            !reader.Number(uint64_t(kReplayMaxReads), reads, name + "'s readings"))
            return done(false);
        // The steps become absolute times again. Each step is limited on its own and the end is
        // checked for every level, so the sums stay far inside 64 bits.
        ReplayLevel level{before + int64_t(start), before + int64_t(start) + int64_t(length), int64_t(reads)};
        if (level.endTime > kReplayMaxCentiseconds)
            return (reader.Fail(name + "'s time is out of range"), done(false));
        replay.levels.push_back(level);
        before = level.endTime;
    }
    for (int n = 1; n <= kReplayLevelCount; ++n) {
        if (!reader.Number(uint64_t(kReplayMaxCentiseconds / 100), value, "a time of the tally"))
            return done(false);
        replay.levelTimes.push_back(int32_t(value));
    }
    if (!reader.Number(uint64_t(kReplayMaxPolls), value, "the tally's poll")) return done(false);
    replay.tallyPolls = int64_t(value);
    uint64_t keyCount = 0;
    if (!reader.Number(kReplayMaxKeys, keyCount, "the number of keys")) return done(false);
    // Every key takes three bytes at least: a count beyond them is a lie.
    if (keyCount > (bytes.size() - reader.at) / 3)
        return (reader.Fail("the link ends before its " + std::to_string(keyCount) + " keys (truncated?)"),
                done(false));
    int64_t polls = 0;
    int64_t time = 0;
    for (uint64_t i = 0; i < keyCount; ++i) {
        const std::string name = KeyName(size_t(i));
        uint64_t pollStep = 0, timeStep = 0;
        if (!reader.Number(uint64_t(kReplayMaxPolls), pollStep, name + "'s poll") ||
            !reader.Number(uint64_t(kReplayMaxCentiseconds), timeStep, name + "'s time"))
            return done(false);
        // Adds the step to the running value, mirroring the writer. Checking the sums for each
        // key, not once at the end, keeps them from growing without bound.
        polls += int64_t(pollStep);
        time += int64_t(timeStep);
        if (polls > kReplayMaxPolls) return (reader.Fail(name + ": its poll is out of range"), done(false));
        if (time > kReplayMaxCentiseconds)
            return (reader.Fail(name + ": its time is out of range"), done(false));
        uint8_t first = 0;
        if (!reader.Byte(first, name)) return done(false);
        std::string key(1, char(first));
        // A NUL cannot be a key by itself, so it announces a second byte that belongs to the same
        // key.
        if (first == 0) {
            uint8_t scan = 0;
            if (!reader.Byte(scan, name)) return done(false);
            key.push_back(char(scan));
        }
        replay.keys.push_back(ReplayKey{polls, time, std::move(key)});
    }
    // Surplus bytes are refused, as the text form refuses lines after its end.
    if (reader.at != bytes.size()) return (reader.Fail("more follows the last key"), done(false));
    // Catches what the steps above let through, such as an empty program name or a last key that
    // goes in after the tally.
    const std::string problem = ReplayProblem(replay);
    if (!problem.empty()) return (reader.Fail(problem), done(false));
    return done(true);
}
