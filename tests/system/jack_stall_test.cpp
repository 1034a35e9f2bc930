// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK server that stalls (stopped with SIGSTOP, as a swapped-out or debugged one
// is) under a running program: closing a port, opening one, the exit and the start-up
// each give up on it within a second and go on, and once it answers again what was
// given up on finishes and the ports work again. A real dummy server with
// jack_midi_dump as the peer; the process must then end cleanly, with nothing of
// libjack still at work in its static destructors.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backends/system/common/bounded_call.h"
#include "backends/system/system_midi_services.h"
#include "child_process.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {
namespace {

using namespace std::chrono_literals;
using testing::DummyJackServer;
using testing::waitFor;

constexpr const char* DumpPort = "midi-monitor:input";
// A second in all, and room for a loaded machine's scheduling.
constexpr auto Allowed = 1500ms;

SystemServicesOptions portsOnly() {
    SystemServicesOptions options;
    options.synth.offline = true;
    options.useAlsa = false;
    return options;
}

std::optional<std::uint32_t> findPort(SystemMidiServices& services, const std::string& name) {
    const std::uint32_t count = services.getNumDevs();
    for (std::uint32_t id = 1; id < count; ++id) {
        MidiOutCaps caps;
        if (services.getDevCaps(id, &caps, sizeof caps) == result::NoError && caps.productName() == name)
            return id;
    }
    return std::nullopt;
}

std::chrono::milliseconds timed(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

class JackStall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << "jackd did not start:\n" << server.log();
        dump = &server.startClient({"jack_midi_dump"}, "dump.log");
        services = std::make_unique<SystemMidiServices>(portsOnly());
        ASSERT_TRUE(waitFor([this] { return (dumpId = findPort(*services, DumpPort)).has_value(); }, 10s));
    }

    void TearDown() override {
        server.resume();
        // What was given up on finishes once the server answers, and frees what it held.
        EXPECT_TRUE(waitFor([] { return !abandonedBlockedCalls(); }, 5s)) << "calls still blocked";
        services.reset();
    }

    // Opens jack_midi_dump's port, which refuses connections for a moment after it shows.
    MidiOutHandle openDump() {
        MidiOutHandle handle = 0;
        MidiResult opened = result::Allocated;
        waitFor([&] { return (opened = services->open(&handle, *dumpId)) != result::Allocated; }, 10s);
        EXPECT_EQ(opened, result::NoError);
        return handle;
    }

    void report(const char* what, std::chrono::milliseconds took) {
        std::printf("[ stalled  ] %s: %lld ms\n", what, static_cast<long long>(took.count()));
        EXPECT_LE(took, Allowed) << what;
    }

    DummyJackServer server{64, true};
    testing::ChildProcess* dump = nullptr;
    std::unique_ptr<SystemMidiServices> services;
    std::optional<std::uint32_t> dumpId;
};

TEST_F(JackStall, ClosingAnOpenPortGivesUpWithinASecond) {
    const MidiOutHandle handle = openDump();
    ASSERT_EQ(services->shortMsg(handle, 0x007F3590), result::NoError);
    server.pause();
    MidiResult closed = result::Error;
    report("closing an open port", timed([&] { closed = services->close(handle); }));
    EXPECT_EQ(closed, result::NoError);
    EXPECT_EQ(services->shortMsg(handle, 0x00003590), result::InvalidHandle);

    server.resume();
    ASSERT_TRUE(waitFor([] { return !abandonedBlockedCalls(); }, 5s));
    EXPECT_EQ(services->close(openDump()), result::NoError) << "the port opens again once the server answers";
}

TEST_F(JackStall, OpeningAPortGivesUpWithinASecondWithItsOwnCode) {
    server.pause();
    MidiOutHandle handle = 0;
    MidiResult opened = result::NoError;
    report("opening a port", timed([&] { opened = services->open(&handle, *dumpId); }));
    EXPECT_EQ(opened, result::ServerNotResponding);
    EXPECT_EQ(handle, 0u);
    char text[MaxErrorText];
    ASSERT_EQ(services->getErrorText(opened, text, sizeof text), result::NoError);
    EXPECT_NE(std::string(text).find("does not answer"), std::string::npos) << text;
    // A server known not to answer is not waited for again.
    report("opening it again", timed([&] { opened = services->open(&handle, *dumpId); }));
    EXPECT_EQ(opened, result::ServerNotResponding);

    server.resume();
    ASSERT_TRUE(waitFor([] { return !abandonedBlockedCalls(); }, 5s));
    handle = openDump();
    EXPECT_EQ(services->shortMsg(handle, 0x007F3590), result::NoError);
    EXPECT_EQ(services->close(handle), result::NoError);
}

TEST_F(JackStall, TheExitGivesUpWithinASecond) {
    const MidiOutHandle handle = openDump();
    ASSERT_EQ(services->shortMsg(handle, 0x007F3590), result::NoError);
    server.pause();
    report("the exit, a port open", timed([&] { services.reset(); }));
}

TEST_F(JackStall, TheStartUpGivesUpWithinASecondAndFindsTheServerOnceItAnswers) {
    server.pause();
    std::unique_ptr<SystemMidiServices> started;
    std::uint32_t count = 0;
    report("the start-up and its first listing", timed([&] {
               started = std::make_unique<SystemMidiServices>(portsOnly());
               count = started->getNumDevs();
           }));
    EXPECT_EQ(count, 1u) << "a server that does not answer has no ports yet";
    report("a later listing", timed([&] { count = started->getNumDevs(); }));
    EXPECT_EQ(count, 1u);

    server.resume();
    EXPECT_TRUE(waitFor([&] { return findPort(*started, DumpPort).has_value(); }, 5s));
    server.pause();
    report("the exit of the program started meanwhile", timed([&] { started.reset(); }));
}

// The built-in synthesizer plays to JACK only where no other sound server works; it
// renders in the program's JACK client, whose close waits on the server as any does.
TEST_F(JackStall, TheExitWithTheSynthesizerPlayingToJackGivesUpWithinASecond) {
    SystemServicesOptions options = portsOnly();
    options.synth.offline = false;
    options.synth.audioDrivers = {"jack"};
    // A second program's client, under a name of its own: the server refuses a second
    // client of a name this process holds already (JackServerError, where a second
    // process is told the name is taken, and named "Zelbrin-01").
    options.clientName = "Zelbrin second";
    auto withSynth = std::make_unique<SystemMidiServices>(options);
    MidiOutHandle synth = 0;
    ASSERT_EQ(withSynth->open(&synth, 0), result::NoError);
    ASSERT_EQ(withSynth->synth().audioDriver(), "jack");
    if (!withSynth->synth().waitUntilReady(10s)) GTEST_SKIP() << "no General MIDI SoundFont installed";
    ASSERT_EQ(withSynth->shortMsg(synth, 0x007F3590), result::NoError);
    const MidiOutHandle port = openDump();
    ASSERT_EQ(services->shortMsg(port, 0x007F3590), result::NoError);
    server.pause();
    report("the exit, the synthesizer on JACK", timed([&] { withSynth.reset(); }));
    report("the exit of a second program, a port open", timed([&] { services.reset(); }));
}

}  // namespace
}  // namespace zelbrin::midi
