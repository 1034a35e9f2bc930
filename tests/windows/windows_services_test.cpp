// SPDX-License-Identifier: GPL-3.0-or-later
// The output port and the device list on the real Windows services. Under Wine on a
// machine without MIDI hardware these answer as Windows does with no MIDI ports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "backends/windows/windows_midi_services.h"
#include "midi/midi_out.h"
#include "midi/services/result_codes.h"
#include "support/test_doubles.h"

namespace zelbrin::midi {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

// Passes every call to the real services and notes what went in and came out.
class ServicesSpy : public MidiServices {
public:
    // One logged call. Calls that take no handle, and open, log 0 as the handle, so a 0 here only
    // means "handle zero was passed" for close and shortMsg.
    struct Call {
        const char* name;
        MidiOutHandle handle;
        MidiResult result;
    };
    explicit ServicesSpy(MidiServices& real) : real_(real) {}

    // Logs directly instead of through note because the answer is a device count, not a result
    // code: with two ports the entry's result is 2.
    std::uint32_t getNumDevs() override {
        const std::uint32_t count = real_.getNumDevs();
        calls.push_back({"getNumDevs", 0, count});
        return count;
    }
    MidiResult getDevCaps(std::uint32_t id, MidiOutCaps* caps, std::uint32_t size) override {
        return note("getDevCaps", 0, real_.getDevCaps(id, caps, size));
    }
    // The handle that a successful open hands back is not logged; it reaches the caller only
    // through the pointer.
    MidiResult open(MidiOutHandle* handle, std::uint32_t id) override {
        return note("open", 0, real_.open(handle, id));
    }
    MidiResult close(MidiOutHandle handle) override { return note("close", handle, real_.close(handle)); }
    MidiResult shortMsg(MidiOutHandle handle, std::uint32_t message) override {
        return note("shortMsg", handle, real_.shortMsg(handle, message));
    }
    MidiResult getErrorText(MidiResult code, char* text, std::uint32_t size) override {
        return note("getErrorText", 0, real_.getErrorText(code, text, size));
    }

    std::vector<Call> calls;

private:
    // The real call is an argument here, so it has already returned when the entry is added, and
    // its result goes back to the caller unchanged.
    MidiResult note(const char* name, MidiOutHandle handle, MidiResult result) {
        calls.push_back({name, handle, result});
        return result;
    }
    // Not owned: the real services must outlive the spy.
    MidiServices& real_;
};

// Member order matters: the port is built from the spy and the presenter, and the spy from the
// services, so each must be declared before its user. Destruction runs in reverse. Every test gets
// a fresh fixture, so the call log and the boxes start out empty.
class WindowsServices : public ::testing::Test {
protected:
    std::unique_ptr<MidiServices> real = makeWindowsMidiServices();
    ServicesSpy spy{*real};
    testing::RecordingPresenter presenter;
    MIDI_OUT port{spy, presenter};
};

TEST_F(WindowsServices, WithoutPortsTheMapperIsAbsentAndTheListEmpty) {
    // Asks the real services, not the spy, so the check itself leaves no entry in the call log.
    // GTEST_SKIP returns from the test body.
    if (real->getNumDevs() != 0) GTEST_SKIP() << "this machine has a MIDI port";
    MidiOutCaps caps;
    EXPECT_EQ(real->getDevCaps(MidiMapperId, &caps, sizeof caps), result::BadDeviceId);
    testing::VectorList list;
    // Seeds an old entry so that an empty list afterwards proves the fill cleared it, not merely
    // that nothing was added.
    list.entries.push_back({"stale", 3});
    port.FillDeviceList(list);
    EXPECT_THAT(list.entries, IsEmpty());
    EXPECT_THAT(presenter.boxes, IsEmpty()) << "a failing query is silent";
}

TEST_F(WindowsServices, EveryPortIsListedWithItsNumber) {
    const std::uint32_t ports = real->getNumDevs();
    if (ports == 0) GTEST_SKIP() << "this machine has no MIDI port";
    testing::VectorList list;
    port.FillDeviceList(list);
    ASSERT_FALSE(list.entries.empty());
    // Device numbers start at 0, so with three ports the last entry must carry 2. Entries before
    // the last are not checked.
    EXPECT_EQ(list.entries.back().data, static_cast<std::int32_t>(ports) - 1);
}

TEST_F(WindowsServices, AFailedOpenShowsTheServicesTextInOneBox) {
    if (real->getNumDevs() != 0) GTEST_SKIP() << "this machine has a MIDI port";
    // With no ports even device number 0 is out of range, which makes the open fail.
    EXPECT_FALSE(port.OpenMidiOut(0));
    EXPECT_EQ(port.hMidiOut(), 0u);
    // An ASSERT, because the lines below index the first box.
    ASSERT_THAT(presenter.boxes, SizeIs(1));
    EXPECT_FALSE(presenter.boxes[0].empty());
    EXPECT_NE(presenter.boxes[0], std::string(MaxErrorText, ' ')) << "the services wrote a text";
}

// Needs no skip: nothing is opened, so the result doesn't depend on the ports present. Only the
// first logged call is pinned down; later ones may follow it.
TEST_F(WindowsServices, ASendWithNoDeviceUsesHandleZeroAndIsRefused) {
    port.SendShortMsg(0x90, 60, 127);
    ASSERT_FALSE(spy.calls.empty());
    EXPECT_STREQ(spy.calls[0].name, "shortMsg");
    EXPECT_EQ(spy.calls[0].handle, 0u);
    EXPECT_EQ(spy.calls[0].result, result::InvalidHandle);
    EXPECT_THAT(presenter.boxes, SizeIs(1));
}

// The log also covers the port's construction, so that must make no service calls either.
TEST_F(WindowsServices, CloseWithNothingOpenCallsNothing) {
    port.CloseMidiOut();
    EXPECT_THAT(spy.calls, IsEmpty());
}

TEST_F(WindowsServices, EveryErrorTextIsNonEmptyAndEndsAtItsZero) {
    for (MidiResult code = 1; code <= 11; ++code) {
        char text[MaxErrorText];
        // Filling with a non-zero byte means that any zero found later was written by the
        // services, not left over in the buffer.
        std::memset(text, 'x', sizeof text);
        real->getErrorText(code, text, sizeof text);
        const void* zero = std::memchr(text, '\0', sizeof text);
        // Must stop the test here, since strlen below would run past the buffer if no zero lay
        // within it.
        ASSERT_NE(zero, nullptr) << "code " << code;
        EXPECT_GT(std::strlen(text), 0u) << "code " << code;
    }
}

}  // namespace
}  // namespace zelbrin::midi
