// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/demo_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "demo/clock_random_source.h"
#include "demo/demo_scores.h"
#include "demo_doubles.h"

namespace zelbrin::demo {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace testing;

// 81 is the character code of capital Q.
constexpr std::int16_t CodeQ = 81;

class DemoFrame : public ::testing::Test {
protected:
    DemoFrame() {
        services.addPort("p");
        port.OpenMidiOut(0);
        // Drops whatever building the members and opening the port wrote, so index 0 of the
        // timeline is the first thing a test itself causes.
        timeline.clear();
    }
    // The entries of the timeline that match prefix, prefix removed.
    std::vector<std::string> entries(const std::string& prefix) const {
        // Prefixes passed here carry their trailing space, so "on " picks out note-ons and leaves
        // just the key number, for example "on 65" gives "65". Timeline order is kept.
        std::vector<std::string> out;
        for (const auto& e : timeline) {
            if (e.starts_with(prefix)) out.push_back(e.substr(prefix.size()));
        }
        return out;
    }
    std::vector<std::string> programs() const { return entries("program "); }
    // Counts attempts, not successes: a refused send is written to the timeline before it fails.
    // The result is signed so that it compares with the expected counts without a sign mismatch.
    long count(const std::string& prefix) const { return static_cast<long>(entries(prefix).size()); }

    Timeline timeline;
    TimelineServices services{timeline};
    zelbrin::testing::RecordingPresenter presenter;
    midi::MIDI_OUT port{services, presenter};
    midi::MIDI_CMD cmd{port};
    TimelineKeys keys{timeline};
    zelbrin::testing::CountingFocus focus;
    piano::Piano piano{keys, focus, cmd};
    RecordingSleeper sleeper{timeline};
    ScriptedPump pump{timeline};
    RecordingHost host{timeline};
    FixedRandom random;
    DemoPlayer player{keys, piano, cmd, host, sleeper, pump, random};
};

struct DemoCase {
    DemoId id;
    const char* caption;
    std::vector<std::string> programs;  // in the order sent, the start's first
    std::int64_t totalMs;               // the sum of every length and gap
    long noteOns;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DemoCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DemoCase& c, std::ostream* os) {
    *os << c.caption;
}

class EveryDemo : public DemoFrame, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(EveryDemo, PlaysItsScoreInsideTheFrameAndLeavesTheWindowAsItWas) {
    const DemoCase& c = GetParam();
    // 0.5 * 127 = 63.5, and the whole part is 63. The other demos do not depend on the draw.
    random.draw = 0.5f;  // Random Voice: program 63
    bool lockedInEveryPump = true;
    pump.onPump = [&](int) {
        // Accumulates over all pumps, so one pump with the lock off or the menu showing leaves the
        // flag false for good.
        lockedInEveryPump = lockedInEveryPump && piano.DemoPlaying() && !host.menuAvailable;
        // There is no check right here: a note that got through would push the "on " count past
        // c.noteOns below.
        piano.KeyDown(CodeQ);  // ignored: a demo plays
        piano.KeyUp(CodeQ);
    };
    player.RunDemo(demoDefinition(c.id));

    // The caption is set and the menu hidden before the first send, and the bank select comes
    // before its program change.
    const std::vector<std::string> opening{"caption", "menu hidden", "bank 0",
                                           "program " + c.programs.front()};
    EXPECT_THAT(std::vector(timeline.begin(), timeline.begin() + 4), ElementsAreArray(opening));
    EXPECT_THAT(programs(), ElementsAreArray(c.programs));
    EXPECT_EQ(count("bank 0"), static_cast<long>(c.programs.size()))
        << "each program change has its bank select";
    EXPECT_EQ(count("on "), c.noteOns);
    EXPECT_EQ(count("off "), c.noteOns);
    EXPECT_EQ(sleeper.totalMs, c.totalMs);
    EXPECT_TRUE(lockedInEveryPump);

    // The closing run has KeyCount + 2 entries: the menu, one release for each key in index order
    // whether or not it was lit, then the help text. Comparing from the end of the timeline also
    // proves that nothing follows ShowHelp.
    std::vector<std::string> closing{"menu shown"};
    for (int k = 0; k < piano::KeyCount; ++k) closing.push_back("unlight " + std::to_string(k));
    closing.push_back("ShowHelp");
    EXPECT_THAT(std::vector(timeline.end() - static_cast<long>(closing.size()), timeline.end()),
                ElementsAreArray(closing));
    EXPECT_FALSE(piano.DemoPlaying());
    // A demo that plays to its end leaves the stop flag clear; a stopped one leaves it set.
    EXPECT_FALSE(player.DemoStop());
    EXPECT_EQ(player.NoteGap(), 0);
    EXPECT_THAT(presenter.boxes, IsEmpty());
}

// Note counts are sums of one-, two- and three-note terms: 3 + 2 * 11 + 3 * 39 = 142 for the
// Polka. Random Voice shares that score, so its count and total time must change together with the
// Polka's.
INSTANTIATE_TEST_SUITE_P(
    MenuOrder, EveryDemo,
    ::testing::Values(DemoCase{DemoId::SwaneeRiver, "Swanee River", {"49"}, 45000, 85},
                      DemoCase{DemoId::MockingBird,
                               "Mocking Bird",
                               {"10", "123", "10", "123", "10", "123", "10", "123", "10", "123", "0"},
                               32850,
                               81 + 2 * 35 + 3 * 5},
                      DemoCase{DemoId::DuelingBanjos,
                               "Dueling Banjos",
                               {"105", "24", "105", "24", "105", "24", "105", "24"},
                               22472,
                               72},
                      DemoCase{DemoId::Polka, "Polka", {"21"}, 24334, 3 + 2 * 11 + 3 * 39},
                      DemoCase{DemoId::RandomVoice, "Random Voice", {"63"}, 24334, 142}));

struct CaptionCase {
    DemoId id;
    const char* caption;
};

void PrintTo(const CaptionCase& c, std::ostream* os) {
    // Shows just the title line in the test output. With no carriage return, find gives npos and
    // substr keeps the whole caption.
    const std::string_view caption = c.caption;
    *os << caption.substr(0, caption.find('\r'));
}

class DemoCaption : public DemoFrame, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(DemoCaption, ShowsTitleInstrumentAndTheStopHintWhilePlaying) {
    std::string shown;
    // The caption has to be copied during play, because ShowHelp overwrites it before RunDemo
    // returns.
    pump.onPump = [&](int n) {
        if (n == 1) shown = host.caption;
    };
    player.RunDemo(demoDefinition(GetParam().id));
    EXPECT_EQ(shown, GetParam().caption);
    EXPECT_EQ(host.caption, "default help");
}

// Random Voice is captioned with the piano because the fixture's draw stays at 0, which selects
// program 0.
INSTANTIATE_TEST_SUITE_P(
    MenuOrder, DemoCaption,
    ::testing::Values(
        CaptionCase{DemoId::SwaneeRiver,
                    "DEMO: Swanee River\r\n     with String Ensemble\r\nCLICK HERE TO STOP DEMO"},
        CaptionCase{DemoId::MockingBird,
                    "DEMO: Mockingbird Song\r\n     with Music Box & Effects\r\nCLICK HERE TO STOP DEMO"},
        CaptionCase{DemoId::DuelingBanjos,
                    "DEMO: Dueling Banjos\r\n     with Banjo & Guitar\r\nCLICK HERE TO STOP DEMO"},
        CaptionCase{DemoId::Polka,
                    "DEMO: Beer Barrel Polka\r\n     with Accordian\r\nCLICK HERE TO STOP DEMO"},
        CaptionCase{DemoId::RandomVoice,
                    "DEMO: Beer Barrel Polka\r\n     with Acoustic Grand Piano\r\nCLICK HERE TO STOP DEMO"}));

// A stop handled in a pump: the current step finishes, the rest runs through at once
// with no light, sound or sleep, but with every setting and program change.
TEST_F(DemoFrame, AStoppedMockingBirdStillSendsAllItsProgramChangesEndingOnProgram0) {
    // Each step pumps twice, so step n owns pumps 2n - 1 and 2n; 19 = 2 * 10 - 1.
    pump.onPump = [&](int n) {
        if (n == 19) player.requestStop();  // the first pump of step 10
    };
    player.RunDemo(demoDefinition(DemoId::MockingBird));

    EXPECT_EQ(count("on "), 15) << "the keys of steps 1..10: five single notes and five two-note chords";
    EXPECT_EQ(sleeper.calls, 20) << "two sleeps for each of the ten steps";
    EXPECT_EQ(pump.count, 20);
    EXPECT_THAT(programs(),
                ElementsAreArray({"10", "123", "10", "123", "10", "123", "10", "123", "10", "123", "0"}));
    // base() of the reverse iterator points one past the last sleep, so the search below covers
    // everything up to and including that sleep. Getting lastSleep back means "program 123" was
    // not found there.
    const auto lastSleep = std::find_if(timeline.rbegin(), timeline.rend(), [](const std::string& e) {
                               return e.starts_with("sleep ");
                           }).base();
    EXPECT_EQ(std::find(timeline.begin(), lastSleep, "program 123"), lastSleep)
        << "the run-through comes after the last sleep";
    EXPECT_EQ(count("on "), count("off "));
    EXPECT_TRUE(player.DemoStop());
    EXPECT_FALSE(piano.DemoPlaying());
    EXPECT_EQ(timeline.back(), "ShowHelp");
    EXPECT_TRUE(host.menuAvailable);
    EXPECT_EQ(player.NoteGap(), 0);
    // Instrument() keeps the demo's starting program; changes made by the score do not alter it,
    // even though the last program sent was 0.
    EXPECT_EQ(player.Instrument(), 10);
}

// The stop comes in the very first pump, yet the first step still plays its one note. The later
// program changes are sent in silence, so the device ends on 24 while Instrument() still says 105.
TEST_F(DemoFrame, AStoppedDuelingBanjosLeavesTheGuitarSelected) {
    pump.onPump = [&](int n) {
        if (n == 1) player.requestStop();
    };
    player.RunDemo(demoDefinition(DemoId::DuelingBanjos));
    EXPECT_EQ(count("on "), 1);
    EXPECT_EQ(programs().back(), "24");
    EXPECT_EQ(player.Instrument(), 105);
}

// After a demo the list must name what the next key sounds: the list's program goes back
// once the score is done, after a full performance and after a stop alike, as its bank
// select and program change, before the frame is shown as it was.
TEST_F(DemoFrame, TheListsInstrumentGoesBackWhenTheDemoEnds) {
    host.chosen = 7;
    player.RunDemo(demoDefinition(DemoId::Polka));
    EXPECT_THAT(programs(), ElementsAreArray({"21", "7"}));
    const auto restored = std::find(timeline.begin(), timeline.end(), "program 7");
    ASSERT_NE(restored, timeline.end());
    EXPECT_EQ(*(restored - 1), "bank 0");
    for (auto e = restored; e != timeline.end(); ++e)
        EXPECT_FALSE(e->starts_with("on ") || e->starts_with("off ")) << *e << " after the list's program";
    EXPECT_EQ(timeline.back(), "ShowHelp");
    EXPECT_EQ(player.Instrument(), 21) << "Instrument keeps the demo's";

    timeline.clear();
    pump.onPump = [&](int n) {
        if (n == 1) player.requestStop();
    };
    player.RunDemo(demoDefinition(DemoId::DuelingBanjos));
    EXPECT_EQ(programs().back(), "7") << "after the run-through's guitar";
}

// ... but nothing goes to a device that refused the demo's sends, nor after the exit.
TEST_F(DemoFrame, TheListsInstrumentStaysUnsentAfterAFailedSendOrTheExit) {
    host.chosen = 7;
    services.sendsBeforeFailure = 3;
    player.RunDemo(demoDefinition(DemoId::Polka));
    EXPECT_THAT(programs(), ElementsAreArray({"21"}));
    EXPECT_EQ(presenter.boxes.size(), 1u);

    services.sendsBeforeFailure = -1;
    timeline.clear();
    pump.onPump = [&](int n) {
        if (n == 3) host.exitingNow = true;
    };
    player.RunDemo(demoDefinition(DemoId::Polka));
    EXPECT_THAT(programs(), ElementsAreArray({"21"}));
}

struct DrawCase {
    float r;
    int program;
    const char* name;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.r << " -> " << c.program;
}

class RandomVoiceDraw : public DemoFrame, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(RandomVoiceDraw, TakesTheWholePartOfR127AndNamesThatInstrument) {
    const DrawCase& c = GetParam();
    random.draw = c.r;
    // Asking in every pump ends the sound after the first step, which is enough here: the
    // instrument is drawn before any note.
    pump.onPump = [&](int) { player.requestStop(); };
    player.RunDemo(demoDefinition(DemoId::RandomVoice));
    EXPECT_EQ(player.Instrument(), c.program);
    EXPECT_THAT(programs(), ElementsAreArray({std::to_string(c.program)}));
    EXPECT_EQ(player.helpCaption(demoDefinition(DemoId::RandomVoice)),
              std::string("DEMO: Beer Barrel Polka\r\n     with ") + c.name + "\r\nCLICK HERE TO STOP DEMO");
    EXPECT_EQ(random.reseeds, 1) << "re-seeded at each start";
}

// The draw is cut, not rounded: 0.0787 * 127 is about 9.99 and gives 9. 105.5 / 127 aims at the
// middle of a program's range, while 126 / 127 sits on an edge, where a product slightly under 126
// would give 125. The largest float below 1 must still give 126.
INSTANTIATE_TEST_SUITE_P(Draws, RandomVoiceDraw,
                         ::testing::Values(DrawCase{0.0f, 0, "Acoustic Grand Piano"},
                                           DrawCase{105.5f / 127.0f, 105, "Banjo"},
                                           DrawCase{126.0f / 127.0f, 126, "Applause"},
                                           DrawCase{std::nextafter(1.0f, 0.0f), 126, "Applause"},
                                           DrawCase{0.0787f, 9, "Glockenspiel"}));

TEST_F(DemoFrame, RandomVoiceReseedsAtEveryStart) {
    pump.onPump = [&](int) { player.requestStop(); };
    player.RunDemo(demoDefinition(DemoId::RandomVoice));
    player.RunDemo(demoDefinition(DemoId::RandomVoice));
    EXPECT_EQ(random.reseeds, 2);
    // Compares addresses, so an equal copy of the score would not pass.
    EXPECT_EQ(demoDefinition(DemoId::Polka).score.data(), demoDefinition(DemoId::RandomVoice).score.data())
        << "Random Voice plays the Polka's score";
}

TEST_F(DemoFrame, TheStopRequestWhileIdleOnlySetsTheTwoFlagsAndTheNextDemoPlaysInFull) {
    // Set by hand with no demo running, so that the request has a playing flag to clear.
    piano.SetDemoPlaying(true);
    player.requestStop();
    EXPECT_TRUE(player.DemoStop());
    EXPECT_FALSE(piano.DemoPlaying());
    EXPECT_THAT(timeline, IsEmpty());

    player.RunDemo(demoDefinition(DemoId::Polka));
    // A stop flag left over from the idle request would cut this run short after its first step.
    EXPECT_EQ(count("on "), 142);
}

TEST_F(DemoFrame, OpeningTheDemoMenuRequestsAStopThatTheChosenDemoClears) {
    player.onDemoMenuOpened();
    EXPECT_TRUE(player.DemoStop());
    EXPECT_THAT(timeline, IsEmpty());
    player.RunDemo(demoDefinition(DemoId::DuelingBanjos));
    EXPECT_EQ(count("on "), 72);
}

// The exit inside a pump: it stops, closes the device and ends the program. Any further
// send would raise an error box for the closed device, so none may follow, and the
// frame must not touch the closing window either.
TEST_F(DemoFrame, ExitInsideAPumpEndsTheDemoWithNothingMoreSentOrShown) {
    // Pump 7 is the first pump of step 4, so three steps have already played when the exit
    // arrives.
    pump.onPump = [&](int n) {
        if (n != 7) return;
        player.requestStop();
        port.CloseMidiOut();
        // A stop alone would still run through the program changes and restore the menu and help
        // text, as the stopped demos above do. The host's exiting state is what the player can ask
        // to tell the two apart.
        host.exitingNow = true;
    };
    player.RunDemo(demoDefinition(DemoId::MockingBird));
    // The seventh pump is the last entry, which rules out lights and sleeps as well as sends.
    EXPECT_EQ(timeline.back(), "pump");
    EXPECT_THAT(programs(), ElementsAreArray({"10"})) << "no run-through program change";
    EXPECT_THAT(presenter.boxes, IsEmpty());
    EXPECT_EQ(std::count(timeline.begin(), timeline.end(), "ShowHelp"), 0);
    EXPECT_EQ(std::count(timeline.begin(), timeline.end(), "menu shown"), 0);
}

// Fault guarded: a demo on a device that dies under it bringing up a box for each of its
// later sends, hundreds of them, while the window cannot be closed. The first refused
// send shows its box and ends the demo as a stop does, and nothing follows it: no
// note, sleep or run-through program change. Rows: the sends taken before the device
// dies (the bank select, the program change, the first note-on and note-off, later).
class DeviceDyingInADemo : public DemoFrame, public ::testing::WithParamInterface<int> {};

TEST_P(DeviceDyingInADemo, EndsItAtTheFirstRefusedSendWithOneBox) {
    services.sendsBeforeFailure = GetParam();
    player.RunDemo(demoDefinition(DemoId::Polka));

    EXPECT_EQ(presenter.boxes.size(), 1u);
    // Finds the refused send by its zero-based position among the sends: with 2, the bank select
    // and program change are passed over and the first note-on matches. The counter moves only on
    // sends, because && skips it for lights, sleeps and pumps.
    const auto failed =
        std::find_if(timeline.begin(), timeline.end(), [&, sends = 0](const std::string& e) mutable {
            const bool isSend = e.starts_with("on ") || e.starts_with("off ") || e.starts_with("bank ") ||
                                e.starts_with("program ");
            return isSend && sends++ == GetParam();
        });
    // Must be fatal: failed + 1 below is undefined if the search reached the end.
    ASSERT_NE(failed, timeline.end());
    const std::vector<std::string> after(failed + 1, timeline.end());
    for (const std::string& e : after) {
        EXPECT_FALSE(e.starts_with("on ") || e.starts_with("off ") || e.starts_with("bank ") ||
                     e.starts_with("program ") || e.starts_with("sleep") || e == "pump")
            << e << " after the failed send";
    }
    EXPECT_TRUE(host.demoStop);
    EXPECT_FALSE(piano.DemoPlaying());
    EXPECT_TRUE(host.menuAvailable);
    EXPECT_EQ(timeline.back(), "ShowHelp");
    // A refusal in the middle of a step must not leave that step's keys pressed.
    for (piano::KeyIndex k = 0; k < piano::KeyCount; ++k) EXPECT_EQ(keys.value(k), 0);

    // The next demo is the user's choice again and is tried afresh.
    services.sendsBeforeFailure = -1;
    presenter.boxes.clear();
    timeline.clear();
    player.RunDemo(demoDefinition(DemoId::Polka));
    EXPECT_THAT(presenter.boxes, IsEmpty());
    EXPECT_GT(count("on "), 50);
    EXPECT_EQ(count("on "), count("off "));
}

// With 40, the bank select, the program change and 38 note messages are taken, and the 41st send
// is refused well into the tune.
INSTANTIATE_TEST_SUITE_P(SendsTaken, DeviceDyingInADemo, ::testing::Values(0, 1, 2, 3, 40));

// A float uniform distribution can round its largest draws up to 1, which would make
// Random Voice draw program 127: the real source's largest value stays below 1.
TEST(ClockRandom, ItsLargestDrawStaysBelowOneAndGivesProgram126) {
    // All bits set is the input for the largest draw. If it came out as 1.0, the product would be
    // exactly 127.
    const float largest = ClockRandomSource::fromBits(0xFFFFFFFFu);
    EXPECT_LT(largest, 1.0f);
    EXPECT_EQ(static_cast<int>(std::trunc(largest * 127.0f)), 126);
    EXPECT_EQ(ClockRandomSource::fromBits(0), 0.0f);

    ClockRandomSource source;
    source.reseedFromClock();
    // Samples the seeded generator as well as the conversion; ASSERT stops at the first draw out
    // of range instead of reporting thousands.
    for (int i = 0; i < 10000; ++i) {
        const float r = source.next();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

}  // namespace
}  // namespace zelbrin::demo
