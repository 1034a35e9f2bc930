// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "midi/midi_out.h"
#include "midi/services/result_codes.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"

namespace zelbrin::midi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Entry = testing::VectorList::Entry;

class DeviceList : public ::testing::Test {
protected:
    void fill() { port.FillDeviceList(list); }
    RecordingMidiServices services;
    testing::RecordingPresenter presenter;
    MIDI_OUT port{services, presenter};
    testing::VectorList list;
};

TEST_F(DeviceList, MapperFirstThenEveryPortWithItsNumber) {
    services.addPort("Synth");
    services.addPort("Keys");
    fill();
    EXPECT_THAT(list.entries, ElementsAre(Entry{"MIDI Mapper", -1}, Entry{"Synth", 0}, Entry{"Keys", 1}));
    auto caps = services.callsOf(ServiceCall::GetDevCaps);
    // One query for the mapper plus one for each of the two ports; it must hold before caps[0] is
    // read.
    ASSERT_EQ(caps.size(), 3u);
    EXPECT_EQ(caps[0].deviceId, MidiMapperId);
    EXPECT_EQ(caps[0].size, 52u);
}

TEST_F(DeviceList, OnlyAMapperGivesOneEntryAndQueriesNoPort) {
    fill();
    EXPECT_THAT(list.entries, ElementsAre(Entry{"MIDI Mapper", -1}));
    EXPECT_EQ(services.callsOf(ServiceCall::GetDevCaps).size(), 1u);
}

TEST_F(DeviceList, FailedQueriesLeaveTheirDeviceOutWithoutABox) {
    services.addPort("zero");
    services.addPort("one");
    services.addPort("two");
    services.failCall(ServiceCall::GetDevCaps, result::BadDeviceId, -1, MidiMapperId);
    // With device 1 failing, "two" still carries 2: the number is the device id, not the row.
    services.failCall(ServiceCall::GetDevCaps, result::NoDriver, -1, 1);
    fill();
    EXPECT_THAT(list.entries, ElementsAre(Entry{"zero", 0}, Entry{"two", 2}));
    EXPECT_THAT(presenter.boxes, IsEmpty());
    EXPECT_THAT(services.callsOf(ServiceCall::Open), IsEmpty());
}

TEST_F(DeviceList, AllQueriesFailingLeavesTheListEmpty) {
    services.addPort("zero");
    // No device is named here, so the mapper's query fails as well as the port's.
    services.failCall(ServiceCall::GetDevCaps, result::Error);
    // A leftover row shows that filling clears the list even when it adds nothing.
    list.entries.push_back({"stale", 9});
    fill();
    EXPECT_THAT(list.entries, IsEmpty());
}

TEST_F(DeviceList, AThirtyTwoCharacterNameWithNoZeroShowsWhole) {
    const std::string full(32, 'N');
    services.addPort(full);
    // These 36 bytes are cut to the field's 32, so both ports show the same text.
    services.addPort(full + "-cut");
    fill();
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[1].text, full);
    EXPECT_EQ(list.entries[2].text, full);
}

TEST_F(DeviceList, ASecondFillReplacesTheFirst) {
    services.addPort("old");
    fill();
    // Without the mapper a single row remains; a fill that appended would leave the first fill's
    // rows in front of it.
    services.setMapper(std::nullopt);
    fill();
    EXPECT_THAT(list.entries, ElementsAre(Entry{"old", 0}));
}

TEST(CapsRecord, ProductNameStopsAtItsZeroOrTheFieldsEnd) {
    MidiOutCaps caps;
    caps.setProductName("abc");
    EXPECT_EQ(caps.productName(), "abc");
    // This also overwrites the zero after "abc", so only the field's length can end the read.
    std::fill(std::begin(caps.szPname), std::end(caps.szPname), 'x');
    EXPECT_EQ(caps.productName(), std::string(32, 'x'));
}

TEST(CapsRecord, ACutNeverSplitsAUtf8Character) {
    MidiOutCaps caps;
    caps.setProductName(std::string(31, 'a') + "\xC3\xA9");  // 33 bytes, "é" straddles the end
    EXPECT_EQ(caps.productName(), std::string(31, 'a'));
    caps.setProductName(std::string(30, 'a') + "\xC3\xA9");  // exactly 32 bytes: kept whole
    EXPECT_EQ(caps.productName(), std::string(30, 'a') + "\xC3\xA9");
}

}  // namespace
}  // namespace zelbrin::midi
