// SPDX-License-Identifier: GPL-3.0-or-later
#include "piano/piano.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/recording_midi_services.h"
#include "support/test_doubles.h"

namespace zelbrin::piano {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives a Piano with computer-key, mouse and demo-lock events, then compares the notes sent, the
// pressed keys and the focus requests. Events pass from Piano through MIDI_CMD and MIDI_OUT to the
// recording services, while PressedKeys holds the state that tells a new press from an
// auto-repeat. Q is key 0 (note 53), the bracket is key 31 (note 84), and A has no row in the key
// table.
constexpr std::int16_t CodeQ = 81, CodeA = 65, CodeBracket = 219;

// A piano on an open port, with the notes sent read back as "on N" / "off N".
class PianoPlaying : public ::testing::Test {
protected:
    PianoPlaying() {
        services.addPort("p");
        port.OpenMidiOut(0);
        services.clearCalls();
    }
    // Unpacks each word from its lowest byte up: 0x7F3590 has status 0x90, note 0x35 and velocity
    // 0x7F, and reads "on 53". Velocity 0 reads as "off", since releases are sent as note-ons with
    // velocity zero.
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (std::uint32_t word : services.messages()) {
            EXPECT_EQ(word & 0xFF, 0x90u) << "only note-ons on channel 0 are expected";
            const unsigned note = (word >> 8) & 0xFF, velocity = (word >> 16) & 0xFF;
            if (velocity != 0) {
                EXPECT_EQ(velocity, 127u);
            }
            out.push_back((velocity ? "on " : "off ") + std::to_string(note));
        }
        return out;
    }
    // Members are built in this order, and the later ones are constructed from the earlier: port
    // needs services and presenter, piano needs keys, focus and cmd.
    midi::RecordingMidiServices services;
    testing::RecordingPresenter presenter;
    midi::MIDI_OUT port{services, presenter};
    midi::MIDI_CMD cmd{port};
    PressedKeys keys;
    testing::CountingFocus focus;
    Piano piano{keys, focus, cmd};
};

TEST_F(PianoPlaying, ComputerKeySoundsWhileHeld) {
    piano.KeyDown(CodeQ);
    EXPECT_EQ(keys.value(0), 1);
    piano.KeyUp(CodeQ);
    EXPECT_EQ(keys.value(0), 0);
    EXPECT_THAT(notes(), ElementsAre("on 53", "off 53"));
    EXPECT_EQ(piano.MouseMode(), 0);
}

TEST_F(PianoPlaying, AutoRepeatSoundsAHeldKeyOnce) {
    piano.KeyDown(CodeQ);
    piano.KeyDown(CodeQ);
    piano.KeyDown(CodeQ);
    piano.KeyUp(CodeQ);
    EXPECT_THAT(notes(), ElementsAre("on 53", "off 53"));
    EXPECT_EQ(focus.focusRequests, 3) << "every key-down moves the focus, repeats included";
}

TEST_F(PianoPlaying, SeveralKeysSoundUntilTheirOwnRelease) {
    piano.KeyDown(CodeQ);
    piano.KeyDown(CodeBracket);
    piano.KeyUp(CodeQ);
    EXPECT_EQ(keys.value(31), 1);
    piano.KeyUp(CodeBracket);
    EXPECT_THAT(notes(), ElementsAre("on 53", "on 84", "off 53", "off 84"));
}

TEST_F(PianoPlaying, AKeyOutsideTheTableSendsNothingButStillTakesTheFocus) {
    piano.KeyDown(CodeA);
    piano.KeyUp(CodeA);
    EXPECT_THAT(notes(), IsEmpty());
    EXPECT_EQ(piano.CurrentKey(), NoKey);
    EXPECT_EQ(focus.focusRequests, 1) << "key-up does not move the focus";
}

TEST_F(PianoPlaying, MouseClickSendsTheClickedKeysNote) {
    piano.MouseDown(31);
    EXPECT_EQ(keys.value(31), 1);
    EXPECT_EQ(piano.MouseMode(), 1);
    piano.MouseUp(31);
    EXPECT_EQ(keys.value(31), 0);
    EXPECT_THAT(notes(), ElementsAre("on 84", "off 84"));
    EXPECT_EQ(piano.MouseMode(), 1) << "a release leaves the mouse mode";
}

// A mouse press sends its note without asking whether the key is already down, hence the second
// "on 53". The mouse release then clears the shared pressed state, so the next repeat of Q counts
// as a new press.
TEST_F(PianoPlaying, MousePressOnAKeyHeldByTheKeyboardSoundsItAgain) {
    piano.KeyDown(CodeQ);
    piano.MouseDown(0);
    piano.MouseUp(0);
    EXPECT_EQ(keys.value(0), 0) << "released although the computer key is still down";
    piano.KeyDown(CodeQ);  // the next auto-repeat presses it again
    EXPECT_EQ(keys.value(0), 1);
    EXPECT_THAT(notes(), ElementsAre("on 53", "on 53", "off 53", "on 53"));
}

// A key event between a mouse press and its release puts the piano back on the
// computer-key path, so the release silences the key looked up last as well.
TEST_F(PianoPlaying, KeyEventDuringAMouseHoldMakesTheReleaseSendTwoNoteOffs) {
    piano.MouseDown(31);
    piano.KeyUp(CodeA);  // not in the table: CurrentKey becomes -1
    piano.MouseUp(31);
    // "off 52" comes from the failed lookup: index -1 plus base note 53. The clicked key's own
    // note-off follows it.
    EXPECT_THAT(notes(), ElementsAre("on 84", "off 52", "off 84"));
}

TEST_F(PianoPlaying, DemoLockMutesTheKeysButNotTheListFocusRule) {
    piano.SetDemoPlaying(true);
    piano.KeyDown(CodeQ);
    piano.MouseDown(5);
    piano.MouseUp(5);
    piano.KeyUp(CodeQ);
    EXPECT_THAT(notes(), IsEmpty());
    EXPECT_EQ(keys.pressedCount(), 0);
    EXPECT_EQ(focus.focusRequests, 0);
    EXPECT_EQ(piano.CurrentKey(), 0) << "ignored events look nothing up";
    // The list handlers ignore the lock, so each still asks for the focus once.
    piano.ListMouseDown();
    piano.ListKeyDown();
    EXPECT_EQ(focus.focusRequests, 2);
}

TEST_F(PianoPlaying, AReleaseIgnoredDuringADemoIsEndedByTheNextPressAndRelease) {
    piano.KeyDown(CodeQ);
    piano.SetDemoPlaying(true);
    piano.KeyUp(CodeQ);
    piano.SetDemoPlaying(false);
    // Key 0 still counts as pressed here because its release was ignored. Without this reset the
    // next KeyDown would pass for an auto-repeat and send nothing.
    for (KeyIndex k = 0; k < KeyCount; ++k) keys.set(k, 0);  // the demo's end: all released, nothing sent
    piano.KeyDown(CodeQ);
    piano.KeyUp(CodeQ);
    EXPECT_THAT(notes(), ElementsAre("on 53", "on 53", "off 53"));
}

}  // namespace
}  // namespace zelbrin::piano
