// SPDX-License-Identifier: GPL-2.0-or-later
// The replay's text and link forms: written and read back alike, and every
// unsound file or link refused in one line that says what and where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_common/replay_format.h"

namespace {

// Both refusal tests start from this replay and quote its text, line numbers and link positions,
// so a value, level or key changed here moves what they expect.
Replay SmallReplay() {
    Replay replay;
    replay.program = "1.0.0";
    replay.difficulty = 2;
    replay.generatorState = 0x0501a7;
    // Ten hundredths short of midnight: a day has 24 x 60 x 60 x 100 = 8640000, the first value
    // refused below.
    replay.startOfDay = 8639990;
    // Level 1 becomes {10, 250, 230}, level 3 starts at 810 and level 8 is {2810, 3050, 237}; the
    // edits below search for these numbers.
    for (int n = 0; n < 8; ++n) replay.levels.push_back({n * 400 + 10, n * 400 + 250, 230 + n});
    // The explicit length 2 keeps the leading zero byte, which would otherwise end the string at
    // once. The first two keys share 3 and 40, so equal positions must be accepted and their order
    // kept.
    replay.keys = {{3, 40, std::string("\0\x4d", 2)},
                   {3, 40, "a"},
                   {700, 1200, std::string("\0\x50", 2)},
                   {7000, 3150, "\x1b"}};
    // Just past the last key's 7000; the edit to 6999 below puts that key after the tally.
    replay.tallyPolls = 7001;
    replay.levelTimes = {2, 2, 2, 2, 2, 2, 2, 3};
    return replay;
}

TEST(ReplayFormat, TextAndLinkReadBackToTheSameReplay) {
    const Replay replay = SmallReplay();
    const std::string text = ReplayToText(replay);
    EXPECT_EQ(text.substr(0, 14), "ZIRK REPLAY 1\n");
    // A key is written as hex bytes joined by colons, so "a" is 61 and the two-byte key 00:4d.
    EXPECT_NE(text.find("\nkey 3 40 00:4d\nkey 3 40 61\n"), std::string::npos) << text;
    const ReplayReadResult fromText = ReplayFromText(text);
    ASSERT_TRUE(fromText.ok) << fromText.error;
    // Replays are compared through their text: writing the one read back must give the same bytes.
    EXPECT_EQ(ReplayToText(fromText.replay), text);

    const std::string link = ReplayToLink(replay);
    EXPECT_EQ(link.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    const ReplayReadResult fromLink = ReplayFromLink(link);
    ASSERT_TRUE(fromLink.ok) << fromLink.error;
    EXPECT_EQ(ReplayToText(fromLink.replay), text);
    // Seven levels of 2 and one of 3: 7 x 2 + 3 = 17.
    EXPECT_EQ(ReplayTotal(replay), 17);
}

// The text with one line replaced (or the whole text when `from` is empty).
std::string Edited(const std::string& from, const std::string& to) {
    std::string text = ReplayToText(SmallReplay());
    if (from.empty()) return to;
    // Only the first match is replaced, so the searched text must be long enough to hit the
    // intended line. Without a match the expectation reports it, and replace then throws because
    // npos lies past the end.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(ReplayFormat, UnsoundTextIsRefusedInOneLine) {
    const std::string whole = ReplayToText(SmallReplay());
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "the replay is empty"},
        {std::string(kReplayMaxTextBytes + 1, 'k'), "the replay is larger than any game (67108865 bytes)"},
        {"PNG\n", "line 1: this is no ZIRK replay"},
        {whole.substr(0, whole.size() - 1), "line 20: the text ends without a line end (truncated?)"},
        {whole.substr(0, whole.find("key 700")), "the replay ends before its tally (truncated?)"},
        {Edited("ZIRK REPLAY 1", "ZIRK REPLAY 2"),
         "line 1: format version 2 is newer than this program reads (1)"},
        {Edited("generator 0501a7", "generator 1501a7x"),
         "line 4: the generator's state wants six hex digits"},
        {Edited("start 8639990", "start 8640000"), "line 5: the start is no time of day in hundredths"},
        {Edited("level 3 810", "level 4 810"), "line 8: level 3 was expected"},
        {Edited("key 700 1200", "key 2 1200"), "line 16: the key goes in before the key before it"},
        {Edited("key 700 1200", "key 700 30"), "line 16: the key goes in before the key before it"},
        {Edited("key 700 1200", "key 700 99999999999999999999"),
         "line 16: the key's time is no number or out of range"},
        {Edited("key 700 1200", "key 700 68719476737"),
         "line 16: the key's time is no number or out of range"},
        {Edited("key 700 1200", "key 700 -5"), "line 16: the key's time is no number or out of range"},
        {Edited("key 3 40 61", "key 3 40 00"), "line 15: \"00\" is no key"},
        {Edited("key 3 40 61", "key 3 40 41:4d"), "line 15: \"41:4d\" is no key"},
        {Edited("key 3 40 61", "key 3 40 \xff\xfe"), "line 15: \"\xff\xfe\" is no key"},
        {Edited("key 3 40 61", "key  3 40 61"), "line 15: a key or the tally was expected"},
        {Edited("polls 7001", "polls 6999"), "key 4: goes in after the tally"},
        {Edited("tally 2 2 2 2 2 2 2 3", "tally 2 2 2"), "line 19: the tally line wants 8 values"},
        {Edited("level 8 2810 3050 237", "level 8 2810 2000 237"), "level 8: ends before it starts"},
        {whole + "key 1 1 61\n", "line 21: more follows the end line"},
    };
    for (const Case& c : cases) {
        const ReplayReadResult read = ReplayFromText(c.text);
        EXPECT_FALSE(read.ok) << c.error;
        EXPECT_EQ(read.error, c.error);
        // A refused line may be quoted in the message, but its line end must not come along.
        EXPECT_EQ(read.error.find('\n'), std::string::npos);
    }
}

TEST(ReplayFormat, UnsoundLinkIsRefusedInOneLine) {
    const std::string link = ReplayToLink(SmallReplay());
    Replay future = SmallReplay();
    std::string futureLink = ReplayToLink(future);
    // In URL-safe base64 'A' is 0 and 'w' is 48, binary 110000; the first byte takes six bits from
    // one and the top two from the other, giving 00000011. The version must be refused before the
    // rest is read.
    futureLink[0] = 'A';
    futureLink[1] = 'w';  // first byte 3
    struct Case {
        std::string link;
        std::string error;
    };
    // Five characters leave one over after a group of four, and its six bits make no byte. Twenty
    // make 15 whole bytes, so that cut is noticed only while reading level 1. Characters are
    // counted from 1, so index 10 is character 11. "AQ" gives version 1, and the underscores, 63
    // each, fill the following bytes with ones. Keys come last in a link, hence the messages about
    // key 4's time and the last key.
    const std::vector<Case> cases = {
        {"", "the link holds no replay"},
        {link.substr(0, link.size() - 3), "the link ends within key 4's time (truncated?)"},
        {link.substr(0, 20), "the link ends within level 1's start (truncated?)"},
        {link.substr(0, 5), "the link is cut short within a character group (truncated?)"},
        {link.substr(0, 10) + "+" + link.substr(11), "character 11 of the link is not URL-safe"},
        {futureLink, "format version 3 is newer than this program reads (1)"},
        {link + "AAAA", "more follows the last key"},
        {"AQ" + std::string(40, '_'), "the difficulty is out of range"},
    };
    for (const Case& c : cases) {
        const ReplayReadResult read = ReplayFromLink(c.link);
        EXPECT_FALSE(read.ok) << c.error;
        EXPECT_EQ(read.error, c.error);
    }
}

}  // namespace
