// SPDX-License-Identifier: GPL-3.0-or-later
// A demo recorded for export: every message the demo sends, in order, at the time its
// sleeps put it, and the title and length of the run; and Random Voice's run from a seed.
#include "demo/demo_recording.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "demo/clock_random_source.h"
#include "demo/demo_scores.h"
#include "midi/instruments.h"
#include "support/timed_demo_run.h"

namespace zelbrin::demo {
namespace {

struct Case {
    DemoId id;
    const char* title;
    std::int64_t durationMs;  // the sum of the score's lengths and gaps
    int notes;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << demoDefinition(c.id).name;
}

class Recording : public ::testing::TestWithParam<Case> {};

TEST_P(Recording, HoldsEverySendAtTheTimeOfTheDemosSleeps) {
    const DemoDefinition& definition = demoDefinition(GetParam().id);
    ClockRandomSource forRecording(7), forDouble(7);
    const DemoRecording recording = recordDemo(definition, forRecording);
    const zelbrin::testing::TimedDemoRun expected = zelbrin::testing::runDemoTimed(definition, forDouble);

    ASSERT_EQ(recording.messages.size(), expected.sends.size());
    for (std::size_t i = 0; i < expected.sends.size(); ++i) {
        EXPECT_EQ(recording.messages[i].ms, expected.sends[i].ms) << "message " << i;
        EXPECT_EQ(recording.messages[i].word, expected.sends[i].word) << "message " << i;
    }
    EXPECT_EQ(recording.durationMs, expected.totalMs);
    EXPECT_EQ(recording.durationMs, GetParam().durationMs);
    if (*GetParam().title != '\0')
        EXPECT_EQ(recording.title, GetParam().title);
    else
        EXPECT_THAT(recording.title, ::testing::StartsWith("DEMO: Beer Barrel Polka with "));
    EXPECT_EQ(recording.tempo.QuarterNote, definition.wholeNote / 4);

    // Bank select and program first; every note-on is turned off; nothing after the end.
    ASSERT_GE(recording.messages.size(), 2u);
    EXPECT_EQ(recording.messages[0].word & 0xFFFFFF, 0x0000B0u);
    EXPECT_EQ(recording.messages[1].word & 0xFF, 0xC0u);
    int notesOn = 0, notesOff = 0;
    for (const TimedMessage& m : recording.messages) {
        if ((m.word & 0xFF) != 0x90) continue;
        ((m.word >> 16) != 0 ? notesOn : notesOff)++;
        EXPECT_LE(m.ms, recording.durationMs);
    }
    EXPECT_EQ(notesOn, GetParam().notes);
    EXPECT_EQ(notesOff, GetParam().notes);
}

INSTANTIATE_TEST_SUITE_P(
    EveryDemo, Recording,
    ::testing::Values(Case{DemoId::SwaneeRiver, "DEMO: Swanee River with String Ensemble", 45000, 85},
                      Case{DemoId::MockingBird, "DEMO: Mockingbird Song with Music Box & Effects", 32850,
                           166},
                      Case{DemoId::DuelingBanjos, "DEMO: Dueling Banjos with Banjo & Guitar", 22472, 72},
                      Case{DemoId::Polka, "DEMO: Beer Barrel Polka with Accordian", 24334, 142},
                      // The title names what seed 7 draws (see below).
                      Case{DemoId::RandomVoice, "", 24334, 142}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(demoDefinition(info.param.id).name);
    });

// The run a seed gives is the one the Demo menu's random source plays after reseeding
// with that seed: the program is the first draw of that sequence, times 127, truncated.
TEST(RandomVoiceRecording, ASeedGivesTheRunTheMenusSourcePlaysWithIt) {
    const DemoDefinition& random = demoDefinition(DemoId::RandomVoice);
    std::vector<int> programs;
    for (std::uint64_t seed : {0ull, 7ull, 1234567890123ull, ~0ull}) {
        ClockRandomSource menuSource;
        menuSource.reseed(seed);
        const int drawn = static_cast<int>(std::trunc(menuSource.next() * 127.0f));

        ClockRandomSource seeded(seed);
        const DemoRecording first = recordDemo(random, seeded);
        const DemoRecording again = recordDemo(random, seeded);
        ASSERT_GE(first.messages.size(), 2u);
        EXPECT_EQ(first.messages[1].word, 0xC0u | static_cast<std::uint32_t>(drawn) << 8) << "seed " << seed;
        EXPECT_EQ(first.title, std::string("DEMO: Beer Barrel Polka with ") +
                                   midi::InstrumentNames.at(static_cast<std::size_t>(drawn)));
        EXPECT_EQ(again.messages, first.messages) << "seed " << seed;
        programs.push_back(drawn);
    }
    // Seeds are not all the same run.
    EXPECT_GT(std::set<int>(programs.begin(), programs.end()).size(), 1u);
}

}  // namespace
}  // namespace zelbrin::demo
