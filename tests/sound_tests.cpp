// SPDX-License-Identifier: GPL-2.0-or-later
// The tone queue and its player, on the headless host's virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "services/host.h"
#include "services/machine_host.h"
#include "services/run_time_error.h"
#include "services/speaker_model.h"
#include "test_support.h"

namespace {

class Sound : public ::testing::Test {
protected:
    void SetUp() override { HeadlessReset(); }
};

// What the tone log holds, without the start times.
struct Entry {
    int32_t divisor;
    int32_t units;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> LoggedEntries() {
    std::vector<Entry> entries;
    for (const RecordedTone& tone : HeadlessTones()) entries.push_back({tone.divisor, tone.units});
    return entries;
}

void PlayOut() {
    while (SoundBusy()) HostWaitForSound();
}

TEST_F(Sound, UnitsBecomeSamplesAtTheExactRate) {
    // One unit is 48000 * 65536 / (1193180 * 22) = 119.8374... samples.
    // 1 -> 119.84 -> 120; 2 -> 239.67 -> 240; 44 -> 5272.85 -> 5273;
    // 445 -> 53327.66 -> 53328; 65535 -> 7853546.61 -> 7853547.
    EXPECT_EQ(SoundUnitsToSamples(1), 120);
    EXPECT_EQ(SoundUnitsToSamples(2), 240);
    EXPECT_EQ(SoundUnitsToSamples(44), 5273);
    EXPECT_EQ(SoundUnitsToSamples(445), 53328);
    EXPECT_EQ(SoundUnitsToSamples(65535), 7853547);
    EXPECT_EQ(SoundUnitsToSamples(0), 0);
}

TEST_F(Sound, ToneIsQueuedAndPlayToneReturnsAtOnce) {
    // Given the click and the error tone: units = ticks * 22 rounded
    // (0.1 * 22 = 2.2 -> 2, 2 * 22 = 44), divisor 1193180 / f without the
    // remainder (3977.27 -> 3977, 1491.48 -> 1491)
    struct Case {
        int16_t frequency;
        float ticks;
        Entry expected;
        int64_t frames;
    };
    for (const Case& c : {Case{300, 0.1f, {3977, 2}, 240}, Case{800, 2.0f, {1491, 44}, 5273}}) {
        HeadlessReset();
        // When it is played
        PlayTone(c.frequency, c.ticks);
        // Then the call has not waited: no virtual time has passed, and the
        // tone has started, from time 0, with its whole length ahead
        EXPECT_EQ(HeadlessNowMicros(), 0);
        EXPECT_TRUE(SoundBusy());
        EXPECT_EQ(SoundFramesToNextChange(), c.frames);
        EXPECT_EQ(LoggedEntries(), std::vector<Entry>{c.expected});
        EXPECT_EQ(HeadlessTones().at(0).startUnits, 0);
        // and it ends after exactly its samples
        SoundAdvance(c.frames - 1);
        EXPECT_TRUE(SoundBusy());
        SoundAdvance(1);
        EXPECT_FALSE(SoundBusy());
        EXPECT_EQ(HeadlessTones().size(), 1u);
    }
}

TEST_F(Sound, FrequencyZeroIsASilence) {
    PlayTone(0, 1.0f);  // 22 units
    PlayOut();
    EXPECT_EQ(LoggedEntries(), (std::vector<Entry>{{0, 22}}));
}

TEST_F(Sound, DurationTooShortForOneUnitPlaysNothing) {
    // 0.02 * 22 = 0.44 -> 0 units: no tone, no wait
    PlayTone(800, 0.02f);
    EXPECT_FALSE(SoundBusy());
    EXPECT_TRUE(HeadlessTones().empty());
}

TEST_F(Sound, ExactHalfUnitGoesToTheEvenNeighbour) {
    // 0.75 * 22 = 16.5 -> 16 and 0.25 * 22 = 5.5 -> 6 (both exact in binary)
    PlayTone(800, 0.75f);
    PlayTone(800, 0.25f);
    PlayOut();
    EXPECT_EQ(LoggedEntries(), (std::vector<Entry>{{1491, 16}, {1491, 6}}));
}

TEST_F(Sound, EachToneWaitsForTheOneBefore) {
    // Given a click queued at time 0
    PlayTone(300, 0.1f);
    // When a second tone follows at once
    PlayTone(800, 2.0f);
    // Then the second call returned only when the click's 240 samples
    // (5000 us) had played, and the second tone starts at unit 2
    EXPECT_GE(HeadlessNowMicros(), 5000);
    EXPECT_LT(HeadlessNowMicros(), 5100);
    PlayOut();
    ASSERT_EQ(HeadlessTones().size(), 2u);
    EXPECT_EQ(HeadlessTones()[1].startUnits, 2);
    EXPECT_EQ(HeadlessTones()[1].divisor, 1491);
}

TEST_F(Sound, DurationZeroSilencesAtOnceAndDropsTheQueue) {
    // Given a tone half played
    PlayTone(800, 2.0f);
    SoundAdvance(1000);
    ASSERT_TRUE(SoundBusy());
    // When a tone of duration exactly 0 is asked for
    PlayTone(800, 0.0f);
    // Then nothing plays any more and no time was spent waiting
    EXPECT_FALSE(SoundBusy());
    EXPECT_EQ(SoundFramesToNextChange(), 0);
    EXPECT_EQ(HeadlessNowMicros(), 0);
    std::vector<int16_t> samples(256, 1);
    SoundRender(samples.data(), 256);
    EXPECT_EQ(samples, std::vector<int16_t>(256, 0));
}

TEST_F(Sound, BadToneArgumentsRaiseErrorFiveAndQueueNothing) {
    // 1 to 36 Hz and negative frequencies are refused, as are negative or
    // unreadable durations
    struct Case {
        int16_t frequency;
        float ticks;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{20, 1.0f}, Case{1, 1.0f}, Case{36, 1.0f}, Case{-300, 1.0f}, Case{300, -0.5f},
                          Case{300, nan}, Case{20, 0.0f}}) {
        EXPECT_EQ(ErrorOf([&] { PlayTone(c.frequency, c.ticks); }), kErrorIllegalFunctionCall)
            << c.frequency << " Hz, " << c.ticks << " ticks";
    }
    EXPECT_FALSE(SoundBusy());
    // The edges of the frequency range are fine: 37 Hz and 32767 Hz
    EXPECT_EQ(ErrorOf([] { PlayTone(37, 1.0f); }), 0);
    EXPECT_EQ(ErrorOf([] { PlayTone(32767, 1.0f); }), 0);
    SoundStop();
}

TEST_F(Sound, LongDurationsPlayTheLongestToneUpTo65535Ticks) {
    // The units stop at 65535 (2978 * 22 = 65516 still fits, 3000 * 22 =
    // 66000 does not); only a duration that rounds to more than 65535 ticks
    // is refused, and an exact half rounds to the even neighbour.
    struct Case {
        float ticks;
        int16_t error;
        int32_t units;
    };
    for (const Case& c :
         {Case{2978.0f, 0, 65516}, Case{3000.0f, 0, 65535}, Case{65535.0f, 0, 65535},
          Case{65535.5f, kErrorIllegalFunctionCall, 0}, Case{65536.0f, kErrorIllegalFunctionCall, 0},
          Case{std::numeric_limits<float>::infinity(), kErrorIllegalFunctionCall, 0}}) {
        HeadlessReset();
        EXPECT_EQ(ErrorOf([&] { PlayTone(800, c.ticks); }), c.error) << c.ticks << " ticks";
        const std::vector<Entry> expected =
            c.error == 0 ? std::vector<Entry>{{1491, c.units}} : std::vector<Entry>{};
        EXPECT_EQ(LoggedEntries(), expected) << c.ticks << " ticks";
        SoundStop();
    }
}

TEST_F(Sound, LevelTuneHasItsWholeTimelineAndIsWaitedFor) {
    // Given the level tune: octave 2 is octave 6 / 16, half up: C 4194/16 ->
    // 262, E 5282/16 -> 330, G 6280/16 -> 392; divisors 1193180 / f: 4554,
    // 3615, 3043. An eighth is 96000 / (120 * 8) = 100 units: 87 sound, 12
    // rest; a sixteenth 50: 43 and 6.
    PlayMusic("o2 l8cl16el8gl8el8c");
    // Then it played these entries at these units
    const std::vector<Entry> expected = {{4554, 87}, {0, 12},    {3615, 43}, {0, 6},     {3043, 87},
                                         {0, 12},    {3615, 87}, {0, 12},    {4554, 87}, {0, 12}};
    EXPECT_EQ(LoggedEntries(), expected);
    const std::vector<int64_t> starts = {0, 87, 99, 142, 148, 235, 247, 334, 346, 433};
    for (size_t i = 0; i < starts.size() && i < HeadlessTones().size(); ++i) {
        EXPECT_EQ(HeadlessTones()[i].startUnits, starts[i]) << "entry " << i;
    }
    // and returned only when all 445 units had ended: the entries' samples
    // add up to 53328, which is 1111000 us; the waits may round up a few us
    EXPECT_FALSE(SoundBusy());
    EXPECT_GE(HeadlessNowMicros(), 1111000);
    EXPECT_LT(HeadlessNowMicros(), 1111100);
}

TEST_F(Sound, MusicCommandsTheirCaseAndBlanks) {
    // "C" before any command: octave 4, quarter notes (200 units: 175 + 25).
    // "O4C": 4186 / 4 = 1046.5, the half rounded up -> 1047 Hz, divisor
    // 1193180 / 1047 = 1139 (the even 1046 would give 1140).
    // "L1" a whole note: 96000 / 120 = 800 units, 700 + 100.
    // "L64": 96000 / 7680 = 12.5 -> 12 units, 10 + 1.
    // "o0 b": 7902 / 64 = 123.47 -> 123 Hz, divisor 9700.
    // "O6 A": 7040 Hz, divisor 169.
    PlayMusic("C O4C  l1 c L 64 C o0 b O6a ");
    const std::vector<Entry> expected = {{1139, 175}, {0, 25}, {1139, 175}, {0, 25}, {1139, 700}, {0, 100},
                                         {1139, 10},  {0, 1},  {9700, 10},  {0, 1},  {169, 10},   {0, 1}};
    EXPECT_EQ(LoggedEntries(), expected);
}

TEST_F(Sound, BadMusicTextRaisesErrorFiveBeforeAnythingSounds) {
    for (const char* text :
         {"x", "o7c", "l0c", "l65c", "c#", "c4", "o", "l", "t120c", "c.", "o2 l8c p4", "n10"}) {
        HeadlessReset();
        EXPECT_EQ(ErrorOf([&] { PlayMusic(text); }), kErrorIllegalFunctionCall) << '"' << text << '"';
        EXPECT_FALSE(SoundBusy()) << '"' << text << '"';
        EXPECT_TRUE(HeadlessTones().empty()) << '"' << text << '"';
    }
}

TEST_F(Sound, TuneLongerThanTheQueueIsFedInAsThePlayerMakesRoom) {
    // Given 100 sixty-fourth notes, each 10 units of tone and 1 of rest: 200
    // entries, more than the queue holds at once
    const std::string tune = "l64" + std::string(100, 'c');
    PlayMusic(tune);
    // Then every one of them played, in order, and the call waited for all:
    // 100 * 11 = 1100 units
    ASSERT_EQ(HeadlessTones().size(), 200u);
    EXPECT_EQ(HeadlessTones().back().startUnits, 1099);
    EXPECT_EQ(HeadlessTones().back().divisor, 0);
    EXPECT_FALSE(SoundBusy());
}

TEST_F(Sound, RenderedStreamHoldsTheToneExactlyAsTheSpeakerShapesIt) {
    // Given a click queued (300 Hz, 240 samples)
    PlayTone(300, 0.1f);
    // When the audio stream takes 400 samples in two odd buffers
    std::vector<int16_t> stream(400, 7);
    SoundRender(stream.data(), 157);
    SoundRender(stream.data() + 157, 243);
    // Then the first 240 are the speaker's click and the rest is silence
    SpeakerModel model;
    SpeakerStart(model, 3977, 240);
    std::vector<int16_t> click(240);
    SpeakerRender(model, click.data(), 240);
    EXPECT_EQ(std::vector<int16_t>(stream.begin(), stream.begin() + 240), click);
    EXPECT_EQ(std::vector<int16_t>(stream.begin() + 240, stream.end()), std::vector<int16_t>(160, 0));
    // and the player told the host once that the tone began
    EXPECT_EQ(LoggedEntries(), (std::vector<Entry>{{3977, 2}}));
    EXPECT_FALSE(SoundBusy());
}

TEST_F(Sound, FramesToNextChangeCountsDownTheEntryPlaying) {
    EXPECT_EQ(SoundFramesToNextChange(), 0);  // idle
    PlayTone(800, 2.0f);
    SoundAdvance(1000);
    EXPECT_EQ(SoundFramesToNextChange(), 5273 - 1000);
    SoundAdvance(5273 - 1000);
    EXPECT_EQ(SoundFramesToNextChange(), 0);
    EXPECT_FALSE(SoundBusy());
}

TEST_F(Sound, EndProgramStopsATonePlaying) {
    // Given the error tone sounding
    PlayTone(800, 2.0f);
    SoundAdvance(100);
    // When the program ends
    const int status = HeadlessRunProgram([] { EndProgram(0); });
    // Then the speaker is silent and nothing is left queued
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(SoundBusy());
    EXPECT_EQ(SoundFramesToNextChange(), 0);
}

TEST_F(Sound, ToneCutShortByTheProgramEndHasStillStarted) {
    // The error trap plays its tone and ends the program at once: the tone
    // began when PlayTone returned, though no time passed
    const int status = HeadlessRunProgram([] {
        PlayTone(800, 2.0f);
        EndProgram(0);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(LoggedEntries(), (std::vector<Entry>{{1491, 44}}));
    EXPECT_FALSE(SoundBusy());
}

}  // namespace

TEST_F(Sound, QueuedEntriesAreFoundByNumberWhilePlayingAndNotAfter) {
    // Given two clicks, the second queued after the first ended
    PlayTone(300, 0.1f);
    ToneEntry entry{};
    // Then the one playing is number 0 and none follows it
    EXPECT_EQ(SoundEntriesBegun(), 1);
    ASSERT_TRUE(SoundQueuedEntry(0, entry));
    EXPECT_EQ(entry.divisor, 3977);
    EXPECT_EQ(entry.units, 2);
    EXPECT_FALSE(SoundQueuedEntry(1, entry));
    PlayTone(800, 0.1f);
    EXPECT_EQ(SoundEntriesBegun(), 2);
    EXPECT_FALSE(SoundQueuedEntry(0, entry));
    ASSERT_TRUE(SoundQueuedEntry(1, entry));
    EXPECT_EQ(entry.divisor, 1491);
    // and once it has played, or after a stop, nothing is found
    SoundAdvance(SoundFramesToNextChange());
    EXPECT_FALSE(SoundQueuedEntry(1, entry));
    PlayTone(300, 0.1f);
    SoundStop();
    EXPECT_EQ(SoundEntriesBegun(), 0);
    EXPECT_FALSE(SoundQueuedEntry(2, entry));
}
