// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/note_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "demo_doubles.h"

namespace zelbrin::demo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace testing;

// A step on an open port; everything it does lands on one timeline.
class StepTimeline : public ::testing::Test {
protected:
    StepTimeline() {
        services.addPort("p");
        port.OpenMidiOut(0);
        timeline.clear();
    }
    Timeline timeline;
    TimelineServices services{timeline};
    zelbrin::testing::RecordingPresenter presenter;
    midi::MIDI_OUT port{services, presenter};
    midi::MIDI_CMD cmd{port};
    TimelineKeys keys{timeline};
    RecordingSleeper sleeper{timeline};
    ScriptedPump pump{timeline};
    RecordingHost host{timeline};
    NoteSteps steps{keys, cmd, sleeper, pump, host};
};

TEST_F(StepTimeline, ChordOfThreeLightsPumpsSoundsSleepsReleasesPumpsSilencesAndSleepsTheGap) {
    steps.SetNoteLength(375);
    steps.SetNoteGap(0);
    steps.PlayChord3(22, 19, 7);
    EXPECT_THAT(timeline, ElementsAre("light 22", "light 19", "light 7", "pump",        //
                                      "on 75", "on 72", "on 60", "sleep 375",           //
                                      "unlight 22", "unlight 19", "unlight 7", "pump",  //
                                      "off 75", "off 72", "off 60", "sleep 0"));
    EXPECT_THAT(presenter.boxes, IsEmpty());
}

TEST_F(StepTimeline, TheLowestAndHighestKeysSoundNotes53And84AtFullVelocity) {
    steps.SetNoteLength(10);
    steps.PlayChord2(31, 0);
    const auto words = services.messages();
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0], 0x007F5490u) << "note 84, velocity 127, channel 0";
    EXPECT_EQ(words[1], 0x007F3590u) << "note 53";
    EXPECT_EQ(words[2], 0x00005490u) << "note-off is a note-on with velocity 0";
    EXPECT_EQ(words[3], 0x00003590u);
}

TEST_F(StepTimeline, AGapNeverSetSleepsZero) {
    steps.SetNoteLength(150);
    steps.PlayNote(12);
    EXPECT_EQ(timeline.back(), "sleep 0");
    EXPECT_EQ(sleeper.calls, 2);
}

TEST_F(StepTimeline, TheGapIsSleptAfterTheNoteOffs) {
    steps.SetNoteLength(375);
    steps.SetNoteGap(750);
    steps.PlayNote(2);
    EXPECT_THAT(timeline, ElementsAre("light 2", "pump", "on 55", "sleep 375", "unlight 2", "pump", "off 55",
                                      "sleep 750"));
}

// DemoStop set at entry: the step does nothing at all, whichever of the three is called.
class StoppedStep : public StepTimeline, public ::testing::WithParamInterface<int> {};

TEST_P(StoppedStep, TouchesNoKeySendsNothingAndDoesNotSleep) {
    steps.SetNoteLength(300);
    steps.SetNoteGap(150);
    host.demoStop = true;
    switch (GetParam()) {
        case 1:
            steps.PlayNote(12);
            break;
        case 2:
            steps.PlayChord2(19, 12);
            break;
        case 3:
            steps.PlayChord3(23, 19, 12);
            break;
    }
    EXPECT_THAT(timeline, IsEmpty());
    EXPECT_EQ(keys.pressedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(OneTwoThreeKeys, StoppedStep, ::testing::Values(1, 2, 3));

// A stop handled in either pump of a step: that step still finishes in full, sounds and
// sleeps included; the next one returns at once.
class StopInsideAStep : public StepTimeline, public ::testing::WithParamInterface<int> {};

TEST_P(StopInsideAStep, FinishesTheCurrentStepAndSkipsTheNext) {
    const int stopInPump = GetParam();
    pump.onPump = [&](int n) {
        if (n == stopInPump) host.demoStop = true;
    };
    steps.SetNoteLength(300);
    steps.SetNoteGap(150);
    steps.PlayChord2(21, 18);
    steps.PlayNote(9);
    EXPECT_THAT(timeline, ElementsAre("light 21", "light 18", "pump", "on 74", "on 71", "sleep 300",  //
                                      "unlight 21", "unlight 18", "pump", "off 74", "off 71", "sleep 150"));
}

INSTANTIATE_TEST_SUITE_P(FirstOrSecondPump, StopInsideAStep, ::testing::Values(1, 2));

// The program's exit runs inside a pump and closes the device: the step must not send
// to the closed device (each send would raise an error box) nor sleep any more. The
// close itself turns off the note that sounds.
class ExitInsideAStep : public StepTimeline, public ::testing::WithParamInterface<int> {};

TEST_P(ExitInsideAStep, SendsAndSleepsNothingMore) {
    const int exitInPump = GetParam();
    pump.onPump = [&](int n) {
        if (n != exitInPump) return;
        host.demoStop = true;
        port.ShutDown();
        host.exitingNow = true;
    };
    steps.SetNoteLength(300);
    steps.PlayNote(9);
    steps.PlayNote(11);
    const Timeline expected =
        exitInPump == 1 ? Timeline{"light 9", "pump"}
                        : Timeline{"light 9", "pump", "on 62", "sleep 300", "unlight 9", "pump", "off 62"};
    EXPECT_EQ(timeline, expected);
    EXPECT_THAT(presenter.boxes, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(FirstOrSecondPump, ExitInsideAStep, ::testing::Values(1, 2));

}  // namespace
}  // namespace zelbrin::demo
