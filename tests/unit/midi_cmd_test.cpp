// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_cmd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/recording_midi_services.h"
#include "support/test_doubles.h"

namespace zelbrin::midi {
namespace {

using ::testing::ElementsAreArray;

// Checks the exact words that MIDI_CMD's commands hand through MIDI_OUT to the recording services.
// Each table row pairs one command with the bytes it must produce, and a single test body runs the
// rows on an opened port. Two further tests put ProgramChange, which takes two words, through
// failing sends: one with no device open, one with only the first word refused.
struct CommandCase {
    const char* name;
    std::function<void(MIDI_CMD&)> send;
    std::vector<std::string> bytes;  // each word's bytes, lowest first
};

class ChannelMessages : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ChannelMessages, SendTheirWordsInOrder) {
    RecordingMidiServices services;
    services.addPort("p");
    testing::RecordingPresenter presenter;
    MIDI_OUT port(services, presenter);
    MIDI_CMD cmd(port);
    port.OpenMidiOut(0);
    GetParam().send(cmd);
    EXPECT_THAT(services.messageBytes(), ElementsAreArray(GetParam().bytes));
}

// The channel is added to the status byte: NoteOn(1, 53, 127) gives 91 35 7F, as 0x90 + 1 is 0x91
// and 53 is 0x35. ProgramChange rows list two words because a bank select goes ahead of the
// program.
INSTANTIATE_TEST_SUITE_P(
    Commands, ChannelMessages,
    ::testing::Values(
        CommandCase{"NoteOn", [](MIDI_CMD& c) { c.NoteOn(0, 60, 127); }, {"90 3C 7F 00"}},
        CommandCase{
            "NoteOffIsNoteOnWithVelocityZero", [](MIDI_CMD& c) { c.NoteOff(0, 60); }, {"90 3C 00 00"}},
        CommandCase{"NoteOnChannel1", [](MIDI_CMD& c) { c.NoteOn(1, 53, 127); }, {"91 35 7F 00"}},
        CommandCase{
            "ProgramChange", [](MIDI_CMD& c) { c.ProgramChange(0, 0, 24); }, {"B0 00 00 00", "C0 18 00 00"}},
        CommandCase{"ProgramChangeChannel1",
                    [](MIDI_CMD& c) { c.ProgramChange(1, 0, 24); },
                    {"B1 00 00 00", "C1 18 00 00"}},
        CommandCase{"ControlChange", [](MIDI_CMD& c) { c.ControlChange(0, 7, 100); }, {"B0 07 64 00"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelMessagesWithoutDevice, ProgramChangeShowsTwoBoxesBankSelectFirst) {
    RecordingMidiServices services;
    testing::RecordingPresenter presenter;
    MIDI_OUT port(services, presenter);
    MIDI_CMD cmd(port);
    services.setErrorText(5, "Nothing open.");
    cmd.ProgramChange(0, 0, 24);
    // Failed sends are recorded too, so both words show up here although no device took them.
    EXPECT_THAT(services.messageBytes(), ElementsAreArray({"B0 00 00 00", "C0 18 00 00"}));
    EXPECT_EQ(presenter.boxes.size(), 2u);
}

TEST(ChannelMessagesRefused, ARefusedBankSelectStillSendsTheProgramChange) {
    RecordingMidiServices services;
    services.addPort("p");
    testing::RecordingPresenter presenter;
    MIDI_OUT port(services, presenter);
    MIDI_CMD cmd(port);
    port.OpenMidiOut(0);
    // The last argument limits the refusal to one call: the bank select fails and the next send
    // succeeds.
    services.failCall(ServiceCall::ShortMsg, 1, 1);
    cmd.ProgramChange(0, 0, 105);
    auto sends = services.callsOf(ServiceCall::ShortMsg);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_NE(sends[0].result, 0u);
    EXPECT_EQ(sends[1].result, 0u);
    // Program 105 is 0x69, placed one byte above status 0xC0.
    EXPECT_EQ(sends[1].message, 0x69C0u);
    EXPECT_EQ(presenter.boxes.size(), 1u);
}

}  // namespace
}  // namespace zelbrin::midi
