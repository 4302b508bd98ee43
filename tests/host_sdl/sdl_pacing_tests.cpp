// SPDX-License-Identifier: GPL-2.0-or-later
// The host's wait between polls: what it learns from the picture's changes
// and how long it sleeps for what it has seen.
#include "host_sdl/sdl_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

constexpr int64_t kMs = 1000;

PictureHistory Seen(std::initializer_list<int64_t> changesMs) {
    PictureHistory history;
    for (const int64_t at : changesMs) NotePictureChange(history, at * kMs, false);
    return history;
}

struct WaitCase {
    const char* what;
    std::initializer_list<int64_t> changesMs;
    int64_t nowMs;
    int64_t untilTickMicros;
    bool keyPending;
    int64_t expectedMicros;
};

// Expected waits are written out in microseconds, not in the constants they
// come from, so that a changed constant fails its row: the still wait is
// 500 ms, a wake-up comes 0.3 ms after a tick, the lead is 15 ms, the late
// limit 40 ms and a picture still after 1.5 s.
TEST(PacingWait, FromWhatTheHostHasSeen) {
    const WaitCase cases[] = {
        {"a key waiting: no wait at all", {0, 1000, 2000}, 2100, 4000, true, 0},
        {"a key waiting on a still picture: no wait either", {}, 50, 4000, true, 0},
        {"nothing seen yet: a still picture", {}, 100, 4000, false, 500000},
        {"a fresh change, no period: up to the next clock tick", {0}, 300, 4000, false, 4300},
        {"changes at no steady period: clock ticks", {0, 510, 1500}, 1600, 7000, false, 7300},
        {"still for just under 1.5 s: clock ticks yet", {0}, 1499, 4000, false, 4300},
        {"standing still for 1.5 s: the long wait", {0}, 1500, 4000, false, 500000},
        // Turnovers 990 and 1010 ms apart: period 1000, next due at 3000.
        {"following a period: asleep till the lead before the change",
         {0, 990, 2000},
         2100,
         4000,
         false,
         (3000 - 2100) * kMs - 15000},
        {"at the lead before the change: woken after each tick", {0, 990, 2000}, 2985, 6000, false, 6300},
        {"just before the lead: asleep till it", {0, 990, 2000}, 2984, 6000, false, 1000},
        // A period of 1480 ms, due at 4440, with the last change 1.5 s past
        // at 4460: only the period keeps the host looking at the ticks.
        {"a change 39 ms late is still waited for", {0, 1480, 2960}, 4479, 2000, false, 2300},
        {"a change 41 ms late ends the period: the picture is still",
         {0, 1480, 2960},
         4481,
         2000,
         false,
         500000},
        {"the period ended long ago: the long wait", {0, 990, 2000}, 3600, 2000, false, 500000},
        {"a tick already passed is no negative wait", {0}, 100, -50, false, 300},
    };
    for (const WaitCase& c : cases) {
        const PictureHistory history = Seen(c.changesMs);
        const PacingInput input{c.nowMs * kMs, c.untilTickMicros, c.keyPending};
        EXPECT_EQ(PacingWaitMicros(history, input), c.expectedMicros) << c.what;
    }
}

struct PeriodCase {
    const char* what;
    std::initializer_list<int64_t> changesMs;
    int64_t expectedMs;
};

TEST(PicturePeriod, LearnedFromTwoAgreeingIntervals) {
    const PeriodCase cases[] = {
        {"too few changes", {0, 1000}, 0},
        {"a running clock", {0, 1000, 2000}, 1000},
        {"rounded clock readings: 990 and 1010", {0, 990, 2000}, 1000},
        {"the first turnover comes after half a second", {0, 510, 1500}, 0},
        {"intervals 40 ms apart still agree", {0, 980, 2000}, 1000},
        {"intervals 41 ms apart do not", {0, 980, 2001}, 0},
        {"key presses are no period", {0, 60, 120}, 0},
        {"the shortest period, 200 ms", {0, 200, 400}, 200},
        {"changes 199 ms apart are none", {0, 199, 398}, 0},
        {"the longest period, 2 s", {0, 2000, 4000}, 2000},
        {"changes 2001 ms apart are none", {0, 2001, 4002}, 0},
        {"only the last three changes count", {0, 100, 1100, 2100}, 1000},
    };
    for (const PeriodCase& c : cases) {
        EXPECT_EQ(PicturePeriodMicros(Seen(c.changesMs)), c.expectedMs * kMs) << c.what;
    }
}

TEST(ChangeDue, TheTickTheChangeWasHandedOverIn) {
    struct Case {
        int64_t handedOverMicros;
        int64_t untilTickMicros;
        int64_t expectedMicros;
    } const cases[] = {
        {1000300, 9700, 1000000},   // woken 0.3 ms after the tick
        {1009999, 1, 1000000},      // at the end of the tick
        {1000000, 10000, 1000000},  // on the tick itself
        {1000000, 0, 990001},       // a tick just passed counts as the end of the one before
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChangeDueMicros(c.handedOverMicros, c.untilTickMicros), c.expectedMicros)
            << c.handedOverMicros << " " << c.untilTickMicros;
    }
}

// The host's loop in a level with nothing pressed, on a display whose
// present costs presentMicros: the level's clock turns over at 0.73 s + k s
// (always at a tick of the time of day); the game reads the time at each
// poll and hands a changed picture over at once; the host then presents,
// notes the change and waits as long as the pacing says, rounded up to the
// millisecond as SDL waits. Returns, for each turnover after the period is
// learned, how long after it the change was handed over.
std::vector<int64_t> HandOverLags(int64_t presentMicros, int64_t seconds) {
    constexpr int64_t kFirstTurnover = 730000;
    const auto untilTick = [](int64_t now) { return kClockTickMicros - now % kClockTickMicros; };
    const auto shownAt = [](int64_t now) {
        const int64_t tick = now - now % kClockTickMicros;
        return tick < kFirstTurnover ? int64_t{0} : (tick - kFirstTurnover) / 1000000 + 1;
    };
    PictureHistory history;
    std::vector<int64_t> lags;
    int64_t shown = 0;
    int64_t now = 0;
    while (now < seconds * 1000000) {
        const int64_t value = shownAt(now);
        if (value != shown) {
            EXPECT_EQ(value, shown + 1) << "a shown value skipped at " << now;
            shown = value;
            if (value > 3) lags.push_back(now - (kFirstTurnover + (value - 1) * 1000000));
            const int64_t handedOver = now;
            now += presentMicros;
            NotePictureChange(history, ChangeDueMicros(handedOver, untilTick(handedOver)), false);
        }
        const int64_t wait = PacingWaitMicros(history, PacingInput{now, untilTick(now), false});
        now += std::max<int64_t>((wait + 999) / 1000 * 1000, 1);
    }
    return lags;
}

TEST(PacingWait, KeepsTheClocksPhaseWhateverAPresentCosts) {
    // Given presents of 0.3 ms (a window surface) up to 25 ms (a renderer
    // in 4K, longer than the lead), when the clock runs for a minute, then
    // every turnover is handed over within 5 ms and no value is skipped.
    for (const int64_t presentMicros : {300, 16000, 25000}) {
        const std::vector<int64_t> lags = HandOverLags(presentMicros, 60);
        ASSERT_GE(lags.size(), 55u) << presentMicros;
        for (const int64_t lag : lags) {
            EXPECT_GE(lag, 0) << presentMicros;
            EXPECT_LE(lag, 5000) << "present of " << presentMicros << " us";
        }
    }
}

TEST(NotePictureChange, MovesBetweenTurnoversKeepThePeriod) {
    // Given a clock turning over each second, when keys move the marker
    // between two turnovers, then the period and the next turnover's time
    // stay; the turnover itself is recorded.
    PictureHistory history = Seen({0, 1000, 2000});
    NotePictureChange(history, 2300 * kMs, false);
    NotePictureChange(history, 2900 * kMs, false);
    EXPECT_EQ(PicturePeriodMicros(history), 1000 * kMs);
    EXPECT_EQ(history.changeMicros[2], 2000 * kMs);
    NotePictureChange(history, 2990 * kMs, false);
    EXPECT_EQ(history.changeMicros[2], 2990 * kMs);
    EXPECT_EQ(PicturePeriodMicros(history), 995 * kMs);
}

TEST(NotePictureChange, AKeysMoveIsNeverATurnover) {
    // Given a clock turning over each second, when keys move the marker
    // just before and just after the turnover is due, then neither is
    // taken for it: the turnover that follows is, and the period stays.
    PictureHistory history = Seen({0, 1000, 2000});
    for (const int64_t keyedMs : {2990, 2998, 3004}) NotePictureChange(history, keyedMs * kMs, true);
    EXPECT_EQ(history.changeMicros[2], 2000 * kMs);
    NotePictureChange(history, 3006 * kMs, false);
    EXPECT_EQ(history.changeMicros[2], 3006 * kMs);
    EXPECT_EQ(PicturePeriodMicros(history), 1003 * kMs);
}

TEST(NotePictureChange, APeriodIsLearnedWhileKeysComeFast) {
    // Given moves 50 ms apart from the level's start, when the clock turns
    // over between them, then its period is learned all the same.
    PictureHistory history;
    for (int64_t ms = 0; ms <= 2100; ms += 50) {
        if (ms % 1000 == 0) NotePictureChange(history, ms * kMs + 1 * kMs, false);
        NotePictureChange(history, ms * kMs + 7 * kMs, true);
    }
    EXPECT_EQ(PicturePeriodMicros(history), 1000 * kMs);
    EXPECT_EQ(history.changeMicros[2], 2001 * kMs);
}

TEST(NotePictureChange, AKeysNewScreenIsNoStillPicture) {
    // Given a picture still for seconds, when a key brings a new screen (a
    // level with its clock), then the host looks at every tick of the time
    // of day for the clock's first turnover rather than sleeping long.
    PictureHistory history = Seen({0});
    NotePictureChange(history, 5000 * kMs, true);
    EXPECT_EQ(PacingWaitMicros(history, PacingInput{5100 * kMs, 4000, false}), 4000 + kAfterTickMicros);
    EXPECT_EQ(PacingWaitMicros(history, PacingInput{6600 * kMs, 4000, false}), kStillWaitMicros);
}

TEST(NotePictureChange, ALateChangeStartsAfresh) {
    // Given a period, when the next change comes far later (a new screen),
    // then it is recorded and the period is gone.
    PictureHistory history = Seen({0, 1000, 2000});
    NotePictureChange(history, 4500 * kMs, false);
    EXPECT_EQ(history.changeMicros[2], 4500 * kMs);
    EXPECT_EQ(PicturePeriodMicros(history), 0);
}

}  // namespace
