// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK MIDI ports as a musician meets them: a real JACK server (dummy driver) with
// jack_midi_dump as the receiving program, reached through the system services.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/system/jack/jack_monitor.h"
#include "backends/system/system_midi_services.h"
#include "child_process.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {
namespace {

using namespace std::chrono_literals;
using testing::DummyJackServer;
using testing::waitFor;

constexpr const char* DumpPort = "midi-monitor:input";

SystemServicesOptions portsOnly() {
    SystemServicesOptions options;
    options.synth.offline = true;  // the synthesizer is not under test here
    options.useAlsa = false;       // no sequencer here; JACK's ports start at 1 either way
    return options;
}

class JackPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << "jackd did not start:\n" << server.log();
        dump = &server.startClient({"jack_midi_dump"}, "dump.log");
        ASSERT_TRUE(waitFor([this] { return findDumpPort().has_value(); }, 10s)) << dump->output();
    }

    // The device id of jack_midi_dump's port in a fresh reading of the list.
    std::optional<std::uint32_t> findDumpPort() {
        const std::uint32_t count = services.getNumDevs();
        for (std::uint32_t id = 1; id < count; ++id) {
            MidiOutCaps caps;
            if (services.getDevCaps(id, &caps, sizeof caps) == result::NoError &&
                caps.productName() == DumpPort) {
                return id;
            }
        }
        return std::nullopt;
    }

    // Opens jack_midi_dump's port. Its port shows a moment before the client is active,
    // and until then JACK refuses connections to it (the open says busy).
    MidiResult openDumpPort(std::uint32_t id, MidiOutHandle* handle) {
        MidiResult opened = result::Allocated;
        waitFor([&] { return (opened = services.open(handle, id)) != result::Allocated; }, 10s);
        return opened;
    }

    // The events jack_midi_dump printed so far, each as its bytes: "90 35 7f".
    std::vector<std::string> dumpedEvents() const {
        // A line is "<time>: <bytes> <description>", e.g. "   0: 90 35 7f note on ...".
        static const std::regex event(R"(^\s*\d+:((?:\s[0-9a-f]{2}\b)+))", std::regex::icase);
        std::vector<std::string> events;
        std::istringstream text(dump->output());
        std::string line;
        std::smatch match;
        while (std::getline(text, line)) {
            if (std::regex_search(line, match, event)) events.push_back(match[1].str().substr(1));
        }
        return events;
    }

    DummyJackServer server{64, true};  // synchronous: a late peer delays a cycle, never drops its MIDI
    SystemMidiServices services{portsOnly()};
    testing::ChildProcess* dump = nullptr;
};

TEST_F(JackPortsTest, ThePeerReceivesTheExactBytesOfEachMessage) {
    const std::optional<std::uint32_t> id = findDumpPort();
    ASSERT_TRUE(id);
    MidiOutHandle handle = 0;
    ASSERT_EQ(openDumpPort(*id, &handle), result::NoError);
    ASSERT_NE(handle, 0u);

    EXPECT_EQ(services.shortMsg(handle, 0x007F3590), result::NoError);  // note on 53, velocity 127
    EXPECT_EQ(services.shortMsg(handle, 0x00003590), result::NoError);  // note off as note on, velocity 0
    EXPECT_EQ(services.shortMsg(handle, 0x000069C0), result::NoError);  // program change 105: two bytes

    const std::vector<std::string> expected = {"90 35 7f", "90 35 00", "c0 69"};
    EXPECT_TRUE(waitFor([&] { return dumpedEvents().size() >= expected.size(); }, 5s)) << dump->output();
    EXPECT_EQ(dumpedEvents(), expected) << dump->output();
    EXPECT_EQ(services.close(handle), result::NoError);
}

TEST_F(JackPortsTest, OurOwnPortsAreNotListed) {
    const std::optional<std::uint32_t> id = findDumpPort();
    ASSERT_TRUE(id);
    MidiOutHandle handle = 0;
    ASSERT_EQ(openDumpPort(*id, &handle), result::NoError);
    // Our open port and our monitor client now exist at the server; the list must
    // still hold only the synthesizer and the peer.
    EXPECT_EQ(services.getNumDevs(), 2u);
    MidiOutHandle second = 0;
    EXPECT_EQ(services.open(&second, *id), result::Allocated) << "a port is opened once";
    EXPECT_EQ(services.close(handle), result::NoError);
}

// The peer's program ends while the server runs on: its port goes, and ours stays open
// and connected to nothing. What is sent then reaches nobody, so each send says so,
// from the first, rather than taking the message.
TEST_F(JackPortsTest, APeerThatClosedItsPortFailsEverySendFromTheFirst) {
    const std::optional<std::uint32_t> id = findDumpPort();
    ASSERT_TRUE(id);
    MidiOutHandle handle = 0;
    ASSERT_EQ(openDumpPort(*id, &handle), result::NoError);
    ASSERT_EQ(services.shortMsg(handle, 0x007F3590), result::NoError);
    ASSERT_TRUE(waitFor([&] { return dumpedEvents().size() == 1; }, 5s)) << dump->output();

    dump->stop(SIGINT);
    ASSERT_TRUE(waitFor([&] { return !findDumpPort().has_value(); }, 5s));
    EXPECT_EQ(services.shortMsg(handle, 0x00003590), result::PeerGone) << "the first message after";
    EXPECT_EQ(services.shortMsg(handle, 0x000069C0), result::PeerGone) << "and the next";
    char text[MaxErrorText];
    ASSERT_EQ(services.getErrorText(result::PeerGone, text, sizeof text), result::NoError);
    EXPECT_NE(std::string(text).find("has closed it"), std::string::npos) << text;
    EXPECT_EQ(services.close(handle), result::NoError);
}

// The same, seen through another client rather than the services' own list: the port
// notices the change to the server's graph by itself.
TEST_F(JackPortsTest, APeerGoneAtTheServerFailsTheNextSendWithoutAListReading) {
    const std::optional<std::uint32_t> id = findDumpPort();
    ASSERT_TRUE(id);
    MidiOutHandle handle = 0;
    ASSERT_EQ(openDumpPort(*id, &handle), result::NoError);
    ASSERT_EQ(services.shortMsg(handle, 0x007F3590), result::NoError);
    const std::shared_ptr<JackMonitor> watcher = JackMonitor::connect("watcher");
    ASSERT_NE(watcher, nullptr);

    dump->stop(SIGINT);
    ASSERT_TRUE(waitFor(
        [&] {
            const std::vector<std::string> ports = watcher->midiInputPorts();
            return watcher->connectionsOf(DumpPort).empty() &&
                   std::find(ports.begin(), ports.end(), DumpPort) == ports.end();
        },
        5s));
    EXPECT_EQ(services.shortMsg(handle, 0x00003590), result::PeerGone) << "the first message after";
    EXPECT_EQ(services.shortMsg(handle, 0x000069C0), result::PeerGone) << "and the next";
    EXPECT_EQ(services.close(handle), result::NoError);
}

TEST_F(JackPortsTest, AServerThatDiedGivesCodesAndTheProcessGoesOn) {
    const std::optional<std::uint32_t> id = findDumpPort();
    ASSERT_TRUE(id);
    MidiOutHandle handle = 0;
    ASSERT_EQ(openDumpPort(*id, &handle), result::NoError);
    ASSERT_EQ(services.shortMsg(handle, 0x007F3590), result::NoError);

    server.kill();

    // Opening the port of the reading taken before the crash: the port has gone.
    MidiOutHandle stale = 0;
    EXPECT_EQ(services.open(&stale, *id), result::DeviceGone);
    EXPECT_EQ(stale, 0u);
    // The open port learns of the shutdown from JACK, within moments.
    MidiResult sent = result::NoError;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitFor(
        [&] {
            sent = services.shortMsg(handle, 0x007F3590);
            return sent != result::NoError;
        },
        5s));
    EXPECT_EQ(sent, result::ServerGone);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);

    const auto closing = std::chrono::steady_clock::now();
    EXPECT_EQ(services.close(handle), result::NoError);
    EXPECT_EQ(services.shortMsg(handle, 0x007F3590), result::InvalidHandle);
    EXPECT_EQ(services.getNumDevs(), 1u) << "only the synthesizer is left";
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 3s);
}

// Fault guarded: monitors of a server that died left unaware of it, and then closed by
// us after libjack freed them (a crash), because the process opened a client the moment
// the first monitor was told: libjack's open then frees every client of the lost server,
// their own notices undelivered. Each is either told or judged gone, and goes quietly.
TEST(JackServerLossTest, EveryMonitorOfADeadServerIsGoneEvenWhenAClientOpensAtTheFirstNotice) {
    struct OpenAtOnce : JackMonitor::Listener {
        std::thread opener;
        std::atomic<bool> told{false};
        void portsChanged() override {}
        void connectionChanged(const std::string&, const std::string&, bool) override {}
        void serverGone() override {
            if (told.exchange(true)) return;
            opener = std::thread([] { static_cast<void>(JackMonitor::connect("opener at the notice")); });
        }
    };
    for (int round = 0; round < 5; ++round) {
        DummyJackServer server(64, true);
        ASSERT_TRUE(server.ready()) << server.log();
        const auto first = std::make_shared<OpenAtOnce>();
        BoundedCall<std::shared_ptr<JackMonitor>> connecting = JackMonitor::startConnect("first", first);
        ASSERT_TRUE(connecting.waitUntil(SteadyClock::now() + 10s));
        std::vector<std::shared_ptr<JackMonitor>> monitors{connecting.take().value_or(nullptr)};
        for (int i = 0; i < 6; ++i)
            monitors.push_back(JackMonitor::connect("other " + std::to_string(i), SteadyClock::now() + 10s));
        for (const auto& monitor : monitors) ASSERT_NE(monitor, nullptr);

        server.kill();
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            EXPECT_TRUE(waitFor([&] { return monitors[i]->serverGone(); }, 5s))
                << "round " << round << ", monitor " << i;
        }
        ASSERT_TRUE(waitFor([&] { return first->told.load(); }, 5s));
        first->opener.join();
        monitors.clear();  // a crash here: a freed client closed
    }
}

}  // namespace
}  // namespace zelbrin::midi
