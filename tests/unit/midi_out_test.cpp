// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_out.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "midi/services/result_codes.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"

namespace zelbrin::midi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class OutputPort : public ::testing::Test {
protected:
    // Adds device 0 but leaves it closed, so each test decides whether and when to open it.
    OutputPort() { services.addPort("Port zero"); }
    RecordingMidiServices services;
    testing::RecordingPresenter presenter;
    // Must stay below the two doubles: members are built in declaration order, and the port is
    // built from both.
    MIDI_OUT port{services, presenter};
};

// The first three fields follow PackShortMsg's argument order, data2 first, which is the reverse
// of SendShortMsg's.
struct PackCase {
    std::int16_t data2, data1, status;
    const char* bytes;  // lowest first
};

class PackShortMsgWord : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackShortMsgWord, PlacesStatusAndDataBytes) {
    const PackCase c = GetParam();
    RecordingMidiServices services;
    services.addPort("p");
    testing::RecordingPresenter presenter;
    MIDI_OUT port(services, presenter);
    port.OpenMidiOut(0);
    port.SendShortMsg(c.status, c.data1, c.data2);
    EXPECT_THAT(services.messageBytes(), ElementsAre(c.bytes));
    EXPECT_THAT(presenter.boxes, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Words, PackShortMsgWord,
                         ::testing::Values(PackCase{127, 60, 0x90, "90 3C 7F 00"},
                                           PackCase{0, 127, 0xC0, "C0 7F 00 00"},
                                           PackCase{0, 0, 0xB0, "B0 00 00 00"},
                                           PackCase{127, 84, 0x90, "90 54 7F 00"}));

// The first data byte is weighted by 256, so 127 * 256 + 0x90 = 0x7F90. In the last check -128 is
// not itself out of range: -32768 * 65536 is already the lowest 32-bit value, and adding the other
// two negative parts would pass below it.
TEST(PackShortMsg, RefusesAFirstDataByteThatWouldSpillIntoTheNext) {
    EXPECT_FALSE(MIDI_OUT::PackShortMsg(0, 128, 0x90).has_value());
    EXPECT_FALSE(MIDI_OUT::PackShortMsg(0, -129, 0x90).has_value());
    EXPECT_EQ(MIDI_OUT::PackShortMsg(0, 127, 0x90), 0x7F90);
    EXPECT_EQ(MIDI_OUT::PackShortMsg(-32768, -128, -32768), std::nullopt) << "32-bit overflow";
}

TEST_F(OutputPort, AnUnpackableMessageIsNotSentAndSaysWhy) {
    port.OpenMidiOut(0);
    // The message is refused before the services are called, so the one box comes from the port's
    // own check and not from a failed send.
    port.SendShortMsg(0x90, 128, 127);
    EXPECT_THAT(services.messages(), IsEmpty());
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_THAT(presenter.boxes[0], ::testing::HasSubstr("not sent"));
}

TEST_F(OutputPort, OpenHandsTheMapperAsAllOnesAndPortsAsTheirNumber) {
    // Device number -1 stands for the mapper and reaches the services as an unsigned id with every
    // bit set.
    port.OpenMidiOut(-1);
    port.OpenMidiOut(0);
    auto opens = services.callsOf(ServiceCall::Open);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].deviceId, MidiMapperId);
    EXPECT_EQ(opens[1].deviceId, 0u);
}

TEST_F(OutputPort, ReopeningTheOpenDeviceClosesItFirst) {
    EXPECT_TRUE(port.OpenMidiOut(0));
    // Kept now because the second open replaces the port's handle, and the close has to be matched
    // to the old one.
    const MidiOutHandle first = port.hMidiOut();
    EXPECT_TRUE(port.OpenMidiOut(0));
    auto calls = services.calls();
    ASSERT_EQ(calls.size(), 3u) << describeCalls(calls);
    EXPECT_EQ(calls[1].call, ServiceCall::Close);
    EXPECT_EQ(calls[1].handle, first);
    EXPECT_EQ(calls[2].call, ServiceCall::Open);
    EXPECT_EQ(services.openHandles().size(), 1u);
}

TEST_F(OutputPort, CloseWithNothingOpenCallsNothing) {
    port.CloseMidiOut();
    EXPECT_THAT(services.calls(), IsEmpty());
    EXPECT_THAT(presenter.boxes, IsEmpty());
}

TEST_F(OutputPort, FailedOpenShowsOneBoxWithTheServicesTextAndLeavesNothingOpen) {
    services.setErrorText(result::BadDeviceId, "No such MIDI device.");
    EXPECT_TRUE(port.OpenMidiOut(0));
    // Only device 0 exists, so 7 is refused. The port closes device 0 before it tries, which is
    // why a failed open ends with no device at all and not with the earlier one.
    EXPECT_FALSE(port.OpenMidiOut(7));
    EXPECT_EQ(port.hMidiOut(), 0u);
    EXPECT_THAT(services.openHandles(), IsEmpty()) << "the earlier device was closed first";
    EXPECT_THAT(presenter.boxes, ElementsAre("No such MIDI device."));
    auto texts = services.callsOf(ServiceCall::GetErrorText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].code, result::BadDeviceId);
    EXPECT_EQ(texts[0].size, 128u);
}

TEST_F(OutputPort, FailedCloseShowsOneBoxAndStillDropsTheHandle) {
    port.OpenMidiOut(0);
    // The last argument limits the failure to one call. A second close would therefore succeed and
    // be recorded, so the count of one below shows that the handle was dropped after the failure.
    services.failCall(ServiceCall::Close, result::Error, 1);
    port.CloseMidiOut();
    EXPECT_EQ(port.hMidiOut(), 0u);
    EXPECT_EQ(presenter.boxes.size(), 1u);
    port.CloseMidiOut();
    EXPECT_EQ(services.callsOf(ServiceCall::Close).size(), 1u) << "the handle is never closed twice";
}

TEST_F(OutputPort, SendWithNoDeviceStillCallsTheServiceWithHandleZero) {
    // The port does not stop the send itself: the services refuse handle zero, and their error
    // text fills the box.
    port.SendShortMsg(0x90, 60, 127);
    auto sends = services.callsOf(ServiceCall::ShortMsg);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].handle, 0u);
    EXPECT_THAT(presenter.boxes, ElementsAre("Test error 5"));
}

// The text is read from a 128-character buffer. "Short" is cut at its terminating zero, while a
// failed GetErrorText leaves the buffer's blanks untouched, so 128 spaces are shown.
TEST_F(OutputPort, ErrorTextEndsAtItsZeroAndABlankTextShowsTheBlanks) {
    services.setErrorText(result::Error, "Short");
    port.ShowMidiError(1);
    services.failCall(ServiceCall::GetErrorText, result::Error, 1);
    port.ShowMidiError(1);
    EXPECT_THAT(presenter.boxes, ElementsAre("Short", std::string(128, ' ')));
}

TEST_F(OutputPort, ErrorCodesReachTheServiceWidenedWithTheirSign) {
    // Sign extension fills the upper bits with ones, which makes -2 into 0xFFFFFFFE.
    port.ShowMidiError(-2);
    EXPECT_EQ(services.callsOf(ServiceCall::GetErrorText).at(0).code, 0xFFFFFFFEu);
}

// Closing a device turns off what this program left sounding on it, and nothing else:
// each row plays some messages, then closes (a switch, the exit) and lists the words
// sent from the close on, lowest note first per channel.
struct SoundingCase {
    const char* name;
    std::vector<std::array<std::int16_t, 3>> played;  // status, data1, data2
    std::vector<std::string> atClose;
};

class NotesSoundingAtClose : public ::testing::TestWithParam<SoundingCase> {};

TEST_P(NotesSoundingAtClose, GetTheirNoteOffsBeforeTheClose) {
    const SoundingCase& c = GetParam();
    RecordingMidiServices services;
    services.addPort("p");
    testing::RecordingPresenter presenter;
    MIDI_OUT port(services, presenter);
    port.OpenMidiOut(0);
    for (const auto& [status, data1, data2] : c.played) port.SendShortMsg(status, data1, data2);
    // Forgets the played messages, so that the words read below are those sent from the close on.
    services.clearCalls();
    port.OpenMidiOut(0);  // closes first
    std::vector<std::string> sent = services.messageBytes();
    EXPECT_EQ(sent, c.atClose);
    const auto calls = services.calls();
    ASSERT_GE(calls.size(), 2u);
    // The list must end with Close, Open. Note-offs sent after the close would take the
    // second-last place or push the close out of it.
    EXPECT_EQ(calls[calls.size() - 2].call, ServiceCall::Close) << "note-offs come before the close";
    EXPECT_THAT(presenter.boxes, IsEmpty());
    services.clearCalls();
    // The first close also cleared the record of sounding notes, so this one has none left to turn
    // off.
    port.CloseMidiOut();
    EXPECT_THAT(services.messageBytes(), IsEmpty()) << "the reopened device has nothing sounding";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotesSoundingAtClose,
    ::testing::Values(
        SoundingCase{"HeldNotes", {{0x90, 60, 127}, {0x90, 53, 127}}, {"90 35 00 00", "90 3C 00 00"}},
        SoundingCase{"ReleasedNotes", {{0x90, 60, 127}, {0x90, 60, 0}, {0x91, 62, 90}, {0x81, 62, 0}}, {}},
        SoundingCase{"StruckTwiceReleasedOnce", {{0x90, 60, 127}, {0x90, 60, 127}, {0x90, 60, 0}}, {}},
        SoundingCase{"OtherChannels", {{0x99, 36, 100}, {0x90, 84, 127}}, {"90 54 00 00", "99 24 00 00"}},
        SoundingCase{"AllNotesOff", {{0x90, 60, 127}, {0x92, 61, 127}, {0xB0, 123, 0}}, {"92 3D 00 00"}},
        SoundingCase{"NoNotes", {{0xB0, 0, 0}, {0xC0, 5, 0}}, {}},
        // The pedal comes up after the notes, on each channel where it is down.
        SoundingCase{"PedalsDown",
                     {{0xB3, 64, 100}, {0x90, 60, 127}, {0xB0, 64, 127}},
                     {"90 3C 00 00", "B0 40 00 00", "B3 40 00 00"}},
        SoundingCase{"PedalLifted", {{0xB0, 64, 127}, {0xB0, 64, 63}}, {}},
        SoundingCase{"PedalResetWithTheControllers", {{0xB1, 64, 127}, {0xB1, 121, 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: a device that has failed brought more boxes and sends at its close.
TEST_F(OutputPort, ADeviceWhoseLastSendFailedGetsNoNoteOffsAndNoCloseBox) {
    port.OpenMidiOut(0);
    port.SendShortMsg(0x90, 60, 127);
    // With no count given, the failure holds for the sends that follow as well.
    services.failCall(ServiceCall::ShortMsg, result::Error);
    port.SendShortMsg(0x90, 62, 127);
    services.failCall(ServiceCall::Close, result::Error);
    // Drops the box of the failed send. That box has already told the user, so the failing close
    // must add none.
    presenter.boxes.clear();
    services.clearCalls();
    port.CloseMidiOut();
    EXPECT_THAT(services.messages(), IsEmpty());
    EXPECT_EQ(services.callsOf(ServiceCall::Close).size(), 1u);
    EXPECT_THAT(presenter.boxes, IsEmpty());
    EXPECT_EQ(port.hMidiOut(), 0u);
}

// A note sounds, then something is refused, then the exit (a signal's, the close box's)
// closes the device: only a device that refused a well-formed message has failed and goes
// without its note-offs; a word it never saw (refused as no MIDI message before it was
// sent, or not packed at all) says nothing of it.
struct RefusalCase {
    const char* name;
    std::function<void(RecordingMidiServices&, MIDI_OUT&)> refused;
    std::size_t boxes;  // shown by the refusals
    std::vector<std::string> atExit;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusalsBeforeTheExit : public ::testing::TestWithParam<RefusalCase> {};

// Fault guarded: one malformed message from the input, refused, leaving the note passed
// through before it sounding after SIGTERM, SIGINT or SIGHUP.
TEST_P(RefusalsBeforeTheExit, LeaveTheNoteOffsToADeviceThatNeverSawTheMessage) {
    RecordingMidiServices services;
    services.addPort("p");
    testing::RecordingPresenter presenter;
    MIDI_OUT port(services, presenter);
    port.OpenMidiOut(0);
    port.SendInputMsg(0x90, 0x40, 0x7F);
    GetParam().refused(services, port);
    EXPECT_EQ(presenter.boxes.size(), GetParam().boxes);
    services.clearCalls();
    port.ShutDown();
    EXPECT_EQ(services.messageBytes(), GetParam().atExit);
    EXPECT_EQ(services.callsOf(ServiceCall::Close).size(), 1u);
}

const std::vector<std::string> TheNoteOff{"90 40 00 00"};

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalsBeforeTheExit,
    ::testing::Values(
        RefusalCase{"input_data_byte_over_7F",
                    [](RecordingMidiServices&, MIDI_OUT& port) { port.SendInputMsg(0x90, 0xC5, 0x7F); }, 0,
                    TheNoteOff},
        RefusalCase{"input_system_exclusive",
                    [](RecordingMidiServices&, MIDI_OUT& port) { port.SendInputMsg(0xF0, 0x7E, 0x7F); }, 0,
                    TheNoteOff},
        RefusalCase{"word_with_a_data_byte_over_7F",
                    [](RecordingMidiServices&, MIDI_OUT& port) { port.SendShortMsg(0x90, 60, 0xC5); }, 1,
                    TheNoteOff},
        RefusalCase{"word_that_cannot_be_packed",
                    [](RecordingMidiServices&, MIDI_OUT& port) { port.SendShortMsg(0x90, 128, 127); }, 1,
                    TheNoteOff},
        RefusalCase{"well_formed_refused_by_the_device",
                    [](RecordingMidiServices& services, MIDI_OUT& port) {
                        services.failCall(ServiceCall::ShortMsg, result::ServerGone, 1);
                        port.SendInputMsg(0x90, 62, 0x7F);
                    },
                    1,
                    {}},
        RefusalCase{"well_formed_refused_as_an_invalid_parameter",
                    [](RecordingMidiServices& services, MIDI_OUT& port) {
                        services.failCall(ServiceCall::ShortMsg, result::InvalidParam, 1);
                        port.SendInputMsg(0x90, 62, 0x7F);
                    },
                    1,
                    {}},
        RefusalCase{"malformed_after_the_device_failed",
                    [](RecordingMidiServices& services, MIDI_OUT& port) {
                        services.failCall(ServiceCall::ShortMsg, result::ServerGone, 1);
                        port.SendInputMsg(0x90, 62, 0x7F);
                        port.SendInputMsg(0x90, 0xC5, 0x7F);
                    },
                    1,
                    {}},
        RefusalCase{"malformed_then_a_send_through",
                    [](RecordingMidiServices&, MIDI_OUT& port) {
                        port.SendInputMsg(0x90, 0xC5, 0x7F);
                        port.SendInputMsg(0x90, 62, 0x7F);
                    },
                    0,
                    {"90 3E 00 00", "90 40 00 00"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputPort, ANoteOffThatFailsAtTheCloseEndsTheNoteOffsWithoutABox) {
    port.OpenMidiOut(0);
    port.SendShortMsg(0x90, 60, 127);
    port.SendShortMsg(0x90, 62, 127);
    services.failCall(ServiceCall::ShortMsg, result::Error);
    services.clearCalls();
    port.CloseMidiOut();
    // Two notes were sounding, but the first refused note-off ends the round, so the second is not
    // tried. The close itself still follows.
    EXPECT_EQ(services.messages().size(), 1u);
    EXPECT_EQ(services.callsOf(ServiceCall::Close).size(), 1u);
    EXPECT_THAT(presenter.boxes, IsEmpty());
}

// Fault guarded: what an exit interrupted (a demo step, a start-up box) sounding or
// showing once the windows are going.
TEST_F(OutputPort, AfterShutDownNothingOpensSendsOrShows) {
    port.OpenMidiOut(0);
    port.SendShortMsg(0x90, 60, 127);
    services.clearCalls();
    port.ShutDown();
    // Shutting down closes the open device in the usual way, note-off included; the silence starts
    // after that.
    EXPECT_THAT(services.messageBytes(), ElementsAre("90 3C 00 00"));
    services.clearCalls();
    EXPECT_FALSE(port.OpenMidiOut(0));
    port.SendShortMsg(0x90, 62, 127);
    // A second shutdown finds nothing to close and calls nothing.
    port.ShutDown();
    EXPECT_THAT(services.calls(), IsEmpty()) << describeCalls(services.calls());
    EXPECT_THAT(presenter.boxes, IsEmpty());
    EXPECT_TRUE(port.isShutDown());
}

// Fault guarded: a machine-paced run of sends (a demo) on a failing device bringing up
// one box per send.
TEST_F(OutputPort, APacedRunShowsItsFirstFailureAloneAndSendsNothingAfterIt) {
    port.OpenMidiOut(0);
    port.BeginPacedRun();
    port.SendShortMsg(0x90, 60, 127);
    EXPECT_FALSE(port.PacedRunFailed());
    services.failCall(ServiceCall::ShortMsg, result::Error);
    port.SendShortMsg(0x90, 60, 0);
    EXPECT_TRUE(port.PacedRunFailed());
    port.SendShortMsg(0xB0, 0, 0);
    port.SendShortMsg(0xC0, 3, 0);
    // Four sends were made, but only the first and the failing second reached the services. The
    // other two were dropped without a call or a box.
    EXPECT_EQ(services.messages().size(), 2u);
    EXPECT_EQ(presenter.boxes.size(), 1u);

    // After the run, the user's own sends are tried again, each with its box.
    port.EndPacedRun();
    EXPECT_FALSE(port.PacedRunFailed());
    port.SendShortMsg(0x90, 60, 127);
    port.SendShortMsg(0x90, 60, 0);
    // The failure set above is still in force, so both sends are recorded and refused: 2 + 2 = 4
    // messages and 1 + 2 = 3 boxes.
    EXPECT_EQ(services.messages().size(), 4u);
    EXPECT_EQ(presenter.boxes.size(), 3u);
}

// Faults guarded: a device that left the system's list getting note-offs that reach
// nobody, no box or one box more than its failed send already showed, a box for its
// close, or a demo playing on after it. Rows: what happened before it left.
struct GoneCase {
    const char* name;
    bool sendFailed;  // its last send failed (and showed its box)
    bool paced;       // a demo's paced run was under way
    // Counted from the notice on; the failed send's own box is cleared before it.
    std::size_t boxes;
};

class GoneDevice : public ::testing::TestWithParam<GoneCase> {};

TEST_P(GoneDevice, IsLetGoWithoutNoteOffsAndTellsOnce) {
    const GoneCase c = GetParam();
    RecordingMidiServices services;
    services.addPort("Port zero");
    testing::RecordingPresenter presenter;
    MIDI_OUT port(services, presenter);
    port.OpenMidiOut(0);
    if (c.paced) port.BeginPacedRun();
    port.SendShortMsg(0x90, 60, 127);
    if (c.sendFailed) {
        services.failCall(ServiceCall::ShortMsg, result::DeviceGone, 1);
        port.SendShortMsg(0x90, 62, 127);
    }
    presenter.boxes.clear();
    services.clearCalls();
    // The close is made to fail as well, to show that its error adds no box to the one for the
    // lost device.
    services.failCall(ServiceCall::Close, result::Error, 1);
    port.CloseGoneMidiOut();
    EXPECT_THAT(services.messages(), IsEmpty());
    EXPECT_EQ(services.callsOf(ServiceCall::Close).size(), 1u);
    EXPECT_EQ(port.hMidiOut(), 0u);
    EXPECT_EQ(presenter.boxes.size(), c.boxes);
    if (c.boxes == 1) {
        EXPECT_EQ(presenter.boxes.front(), "Test error " + std::to_string(result::DeviceGone));
    }
    // Losing the device marks a paced run as failed, which lets a demo stop. Outside a run the
    // flag stays clear.
    EXPECT_EQ(port.PacedRunFailed(), c.paced);
    EXPECT_FALSE(port.isSounding(0, 60)) << "a later device owes nothing for it";

    // Nothing open: a second notice does nothing at all.
    services.clearCalls();
    port.CloseGoneMidiOut();
    EXPECT_THAT(services.calls(), IsEmpty());
    EXPECT_EQ(presenter.boxes.size(), c.boxes);
}

// The lost device is announced once in total: a send that already failed showed its box, so that
// row expects none at the notice.
INSTANTIATE_TEST_SUITE_P(Cases, GoneDevice,
                         ::testing::Values(GoneCase{"playing", false, false, 1},
                                           GoneCase{"after_a_failed_send", true, false, 0},
                                           GoneCase{"in_a_demo", false, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: a device opened again on its own (a port that came back) showing a box
// when it does not open, or keeping an earlier device open.
TEST_F(OutputPort, AQuietOpenClosesTheOpenDeviceAndShowsNoFailure) {
    services.addPort("Port one");
    port.OpenMidiOut(0);
    // Refuses one open. Device 0 is closed before the attempt, so the refusal leaves no handle,
    // and the second try can succeed.
    services.failCall(ServiceCall::Open, result::Allocated, 1);
    EXPECT_FALSE(port.OpenMidiOutQuietly(1));
    EXPECT_THAT(presenter.boxes, IsEmpty());
    EXPECT_EQ(port.hMidiOut(), 0u);
    EXPECT_THAT(services.openHandles(), IsEmpty());
    EXPECT_TRUE(port.OpenMidiOutQuietly(1));
    EXPECT_EQ(services.deviceOf(port.hMidiOut()), 1u);
}

}  // namespace
}  // namespace zelbrin::midi
