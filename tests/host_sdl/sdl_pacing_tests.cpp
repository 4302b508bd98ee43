// SPDX-License-Identifier: GPL-2.0-or-later
// The host's wait between polls: what it learns from the picture's changes
// and how long it sleeps for what it has seen.
#include "host_sdl/sdl_pacing.h"

#include <gtest/gtest.h>

#include <initializer_list>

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

TEST(PacingWait, FromWhatTheHostHasSeen) {
    const WaitCase cases[] = {
        {"a key waiting: no wait at all", {0, 1000, 2000}, 2100, 4000, true, 0},
        {"a key waiting on a still picture: no wait either", {}, 50, 4000, true, 0},
        {"nothing seen yet: a still picture", {}, 100, 4000, false, kStillWaitMicros},
        {"a fresh change, no period: up to the next clock tick",
         {0},
         300,
         4000,
         false,
         4000 + kAfterTickMicros},
        {"changes at no steady period: clock ticks",
         {0, 510, 1500},
         1600,
         7000,
         false,
         7000 + kAfterTickMicros},
        {"standing still for 1.5 s: the long wait", {0}, 1500, 4000, false, kStillWaitMicros},
        // Turnovers 990 and 1010 ms apart: period 1000, next due at 3000.
        {"following a period: asleep till the lead before the change",
         {0, 990, 2000},
         2100,
         4000,
         false,
         (3000 - 2100) * kMs - kPacingLeadMicros},
        {"within the lead: woken after each tick",
         {0, 990, 2000},
         2990,
         6000,
         false,
         6000 + kAfterTickMicros},
        {"a change a little late is still waited for",
         {0, 990, 2000},
         3035,
         2000,
         false,
         2000 + kAfterTickMicros},
        {"a change too late ends the period: clock ticks",
         {0, 990, 2000},
         3045,
         2000,
         false,
         2000 + kAfterTickMicros},
        {"the period ended long ago: the long wait", {0, 990, 2000}, 3600, 2000, false, kStillWaitMicros},
        {"a tick already passed is no negative wait", {0}, 100, -50, false, kAfterTickMicros},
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
        {"intervals 50 ms apart do not", {0, 975, 2000}, 0},
        {"key presses are no period", {0, 60, 120}, 0},
        {"nor are changes seconds apart", {0, 3000, 6000}, 0},
        {"only the last three changes count", {0, 100, 1100, 2100}, 1000},
    };
    for (const PeriodCase& c : cases) {
        EXPECT_EQ(PicturePeriodMicros(Seen(c.changesMs)), c.expectedMs * kMs) << c.what;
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
