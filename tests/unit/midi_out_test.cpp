#include "midi/midi_out.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "midi/services/recording_midi_services.h"
#include "midi/services/result_codes.h"
#include "support/test_doubles.h"

namespace zelbrin::midi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class OutputPort : public ::testing::Test {
protected:
    OutputPort() { services.addPort("Port zero"); }
    RecordingMidiServices services;
    testing::RecordingPresenter presenter;
    MIDI_OUT port{services, presenter};
};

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

TEST(PackShortMsg, RefusesAFirstDataByteThatWouldSpillIntoTheNext) {
    EXPECT_FALSE(MIDI_OUT::PackShortMsg(0, 128, 0x90).has_value());
    EXPECT_FALSE(MIDI_OUT::PackShortMsg(0, -129, 0x90).has_value());
    EXPECT_EQ(MIDI_OUT::PackShortMsg(0, 127, 0x90), 0x7F90);
    EXPECT_EQ(MIDI_OUT::PackShortMsg(-32768, -128, -32768), std::nullopt) << "32-bit overflow";
}

TEST_F(OutputPort, AnUnpackableMessageIsNotSentAndSaysWhy) {
    port.OpenMidiOut(0);
    port.SendShortMsg(0x90, 128, 127);
    EXPECT_THAT(services.messages(), IsEmpty());
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_THAT(presenter.boxes[0], ::testing::HasSubstr("not sent"));
}

TEST_F(OutputPort, OpenHandsTheMapperAsAllOnesAndPortsAsTheirNumber) {
    port.OpenMidiOut(-1);
    port.OpenMidiOut(0);
    auto opens = services.callsOf(ServiceCall::Open);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].deviceId, MidiMapperId);
    EXPECT_EQ(opens[1].deviceId, 0u);
}

TEST_F(OutputPort, ReopeningTheOpenDeviceClosesItFirst) {
    EXPECT_TRUE(port.OpenMidiOut(0));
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
    services.failCall(ServiceCall::Close, result::Error, 1);
    port.CloseMidiOut();
    EXPECT_EQ(port.hMidiOut(), 0u);
    EXPECT_EQ(presenter.boxes.size(), 1u);
    port.CloseMidiOut();
    EXPECT_EQ(services.callsOf(ServiceCall::Close).size(), 1u) << "the handle is never closed twice";
}

TEST_F(OutputPort, SendWithNoDeviceStillCallsTheServiceWithHandleZero) {
    port.SendShortMsg(0x90, 60, 127);
    auto sends = services.callsOf(ServiceCall::ShortMsg);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].handle, 0u);
    EXPECT_THAT(presenter.boxes, ElementsAre("Test error 5"));
}

TEST_F(OutputPort, ErrorTextEndsAtItsZeroAndABlankTextShowsTheBlanks) {
    services.setErrorText(result::Error, "Short");
    port.ShowMidiError(1);
    services.failCall(ServiceCall::GetErrorText, result::Error, 1);
    port.ShowMidiError(1);
    EXPECT_THAT(presenter.boxes, ElementsAre("Short", std::string(128, ' ')));
}

TEST_F(OutputPort, ErrorCodesReachTheServiceWidenedWithTheirSign) {
    port.ShowMidiError(-2);
    EXPECT_EQ(services.callsOf(ServiceCall::GetErrorText).at(0).code, 0xFFFFFFFEu);
}

}  // namespace
}  // namespace zelbrin::midi
