// SPDX-License-Identifier: GPL-3.0-or-later
// The system services following a real JACK server (dummy driver) as ports and the
// server itself come and go: the devices-changed notice comes within a second of the
// change, and the reading then taken lists what the server lists, in its order. Also
// the built-in synthesizer playing through JACK, which gets its sound back when the
// server returns, and the services' memory over many restarts of the server.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/system/jack/jack_monitor.h"
#include "backends/system/ports/rtmidi_ports.h"
#include "backends/system/system_midi_services.h"
#include "child_process.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {
namespace {

using namespace std::chrono_literals;
using testing::DummyJackServer;
using testing::waitFor;
using Clock = std::chrono::steady_clock;

// Names of our own, so that no client of ours meets a client of the same name that
// another test on this machine opens on its server at the same moment (jack2 names a
// client's socket by its name and the user alone).
std::string ownClientName() {
    return "ZelbrinF" + std::to_string(getpid());
}

SystemServicesOptions jackServices(bool synthOnJack) {
    SystemServicesOptions options;
    options.useAlsa = false;
    options.clientName = ownClientName();
    options.synth.clientName = ownClientName() + " Synthesizer";
    if (synthOnJack) {
        options.synth.audioDrivers = {"jack"};
    } else {
        options.synth.offline = true;
    }
    return options;
}

// Counts the services' notices and lets the test wait for the next one.
class Notices {
public:
    void attach(SystemMidiServices& services) {
        services.setDevicesChangedCallback([this] {
            std::lock_guard lock(mutex_);
            ++count_;
            told_.notify_all();
        });
    }
    int count() {
        std::lock_guard lock(mutex_);
        return count_;
    }
    // Waits for a notice after the count `after`; false on time-out.
    bool waitPast(int after, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return told_.wait_for(lock, timeout, [&] { return count_ > after; });
    }

private:
    std::mutex mutex_;
    std::condition_variable told_;
    int count_ = 0;
};

// The port names of a reading, the synthesizer left out.
std::vector<std::string> readPorts(SystemMidiServices& services) {
    std::vector<std::string> names;
    const std::uint32_t count = services.getNumDevs();
    for (std::uint32_t id = 1; id < count; ++id) {
        MidiOutCaps caps;
        if (services.getDevCaps(id, &caps, sizeof caps) == result::NoError)
            names.push_back(caps.productName());
    }
    return names;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Reads the list at each notice after the count since, as the window does, until done
// says the reading is what was awaited; returns when that reading was taken, nullopt
// when no such reading came within timeout.
template <typename Done>
std::optional<Clock::time_point> readAtNoticesUntil(SystemMidiServices& services, Notices& notices, int since,
                                                    Done done, std::chrono::milliseconds timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    while (Clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (!notices.waitPast(since, left)) return std::nullopt;
        since = notices.count();
        if (done(readPorts(services))) return Clock::now();
    }
    return std::nullopt;
}

// When a watcher of our own first sees the server's MIDI inputs meet condition, watched
// from a thread of its own from the construction on.
class ServerWatch {
public:
    template <typename Condition>
    explicit ServerWatch(Condition condition)
        : watcher_(JackMonitor::connect(ownClientName() + " watcher")), thread_([this, condition] {
              const Clock::time_point end = Clock::now() + 10s;
              while (watcher_ != nullptr && Clock::now() < end) {
                  if (condition(watcher_->midiInputPorts())) {
                      when_ = Clock::now();
                      return;
                  }
                  std::this_thread::sleep_for(1ms);
              }
          }) {}
    // Waits for the watch to end.
    std::optional<Clock::time_point> when() {
        if (thread_.joinable()) thread_.join();
        return when_;
    }
    ~ServerWatch() { when(); }

private:
    std::shared_ptr<JackMonitor> watcher_;
    std::optional<Clock::time_point> when_;
    std::thread thread_;
};

std::string millis(Clock::duration d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
}

auto holding(const std::string& port) {
    return [port](const std::vector<std::string>& ports) { return holds(ports, port); };
}
auto without(const std::string& port) {
    return [port](const std::vector<std::string>& ports) { return !holds(ports, port); };
}

// Starts jack_midi_dump under name and waits until the services list its port at a
// notice, within a second of the server showing it.
testing::ChildProcess& startPeerAndAwaitIt(DummyJackServer& server, SystemMidiServices& services,
                                           Notices& notices, const std::string& name) {
    const std::string port = name + ":input";
    const int since = notices.count();
    ServerWatch shown(holding(port));
    testing::ChildProcess& peer = server.startClient({"jack_midi_dump", name}, name + ".log");
    const auto read = readAtNoticesUntil(services, notices, since, holding(port), 10s);
    const auto showed = shown.when();
    EXPECT_TRUE(showed) << port << " never showed at the server";
    EXPECT_TRUE(read) << port << " never listed at a notice";
    if (showed && read) {
        EXPECT_LT(*read - *showed, 1s) << port << " listed " << millis(*read - *showed) << " after it showed";
    }
    return peer;
}

// Stops peer (its port, portName, goes) and waits until the services drop the port at
// a notice, within a second of the server dropping it.
void stopPeerAndAwaitItsLeaving(testing::ChildProcess& peer, SystemMidiServices& services, Notices& notices,
                                const std::string& portName) {
    const int since = notices.count();
    ServerWatch left(without(portName));
    peer.stop(SIGINT);
    const auto read = readAtNoticesUntil(services, notices, since, without(portName), 10s);
    const auto went = left.when();
    EXPECT_TRUE(went) << portName << " never left the server";
    EXPECT_TRUE(read) << portName << " still listed at every notice";
    if (went && read) {
        EXPECT_LT(*read - *went, 1s) << portName << " dropped " << millis(*read - *went) << " after it went";
    }
}

// The device id of the port of that name in a fresh reading; 0 when it is not there.
std::uint32_t idOf(SystemMidiServices& services, const std::string& name) {
    const std::vector<std::string> ports = readPorts(services);
    const auto found = std::find(ports.begin(), ports.end(), name);
    return found == ports.end() ? 0 : static_cast<std::uint32_t>(found - ports.begin() + 1);
}

// The full names of the server's ports that match pattern, each with the first port it
// is connected to: "name -> peer", or the name alone.
std::vector<std::string> portsMatching(const std::string& pattern) {
    std::vector<std::string> found;
    jack_client_t* client =
        jack_client_open((ownClientName() + " lister").c_str(), JackNoStartServer, nullptr);
    if (client == nullptr) return found;
    if (const char** names = jack_get_ports(client, pattern.c_str(), nullptr, 0)) {
        for (const char** name = names; *name != nullptr; ++name) {
            std::string entry = *name;
            if (const char** peers =
                    jack_port_get_all_connections(client, jack_port_by_name(client, *name))) {
                entry += std::string(" -> ") + peers[0];
                jack_free(static_cast<void*>(peers));
            }
            found.push_back(entry);
        }
        jack_free(static_cast<void*>(names));
    }
    jack_client_close(client);
    return found;
}

// Faults guarded: a port started after the list was read never listed, or listed only
// at a later change; a port that went still listed; the list in another order than the
// server's.
TEST(JackFollowTest, PortsThatComeAndGoAreListedWithinASecondInTheServersOrder) {
    DummyJackServer server(64, true);
    ASSERT_TRUE(server.ready()) << server.log();
    SystemMidiServices services(jackServices(false));
    Notices notices;
    notices.attach(services);
    EXPECT_EQ(readPorts(services), std::vector<std::string>{});

    startPeerAndAwaitIt(server, services, notices, "peer-b");
    testing::ChildProcess& peerA = startPeerAndAwaitIt(server, services, notices, "peer-a");
    startPeerAndAwaitIt(server, services, notices, "peer-c");
    const std::shared_ptr<JackMonitor> watcher = JackMonitor::connect(ownClientName() + " order");
    ASSERT_NE(watcher, nullptr);
    // The server's list holds the program's own MIDI input, which the device list leaves
    // out as it does all of the program's ports.
    std::vector<std::string> peers = watcher->midiInputPorts();
    std::erase_if(peers, [](const std::string& port) { return isClientsPort(ownClientName(), port); });
    EXPECT_EQ(readPorts(services), peers);

    stopPeerAndAwaitItsLeaving(peerA, services, notices, "peer-a:input");
    EXPECT_EQ(readPorts(services), (std::vector<std::string>{"peer-b:input", "peer-c:input"}));
}

// Faults guarded: a server started after the program never looked for, so its ports
// never listed.
TEST(JackFollowTest, AServerStartedLaterIsFoundWithItsPorts) {
    DummyJackServer server(64, true, false);
    SystemMidiServices services(jackServices(false));
    Notices notices;
    notices.attach(services);
    EXPECT_EQ(readPorts(services), std::vector<std::string>{});
    ASSERT_TRUE(server.start()) << server.log();
    startPeerAndAwaitIt(server, services, notices, "peer");
}

// Faults guarded: the ports of a server that stopped still listed, or those of the
// server started again under its name never listed; a port of the old server that
// cannot be opened again on the new one; the built-in synthesizer that played through
// the server left silent (its sends refused) once the server is back.
TEST(JackFollowTest, AServerThatStopsAndStartsAgainTakesItsPortsAndTheSynthesizerAlong) {
    DummyJackServer server(64, true);
    ASSERT_TRUE(server.ready()) << server.log();
    SystemMidiServices services(jackServices(true));
    ASSERT_TRUE(services.synth().waitUntilReady(20s));
    ASSERT_EQ(services.synth().audioDriver(), "jack");
    Notices notices;
    notices.attach(services);
    // The synthesizer's ports are the program's client's.
    const std::string synthPorts = "^" + ownClientName() + ":(left|right)$";
    ASSERT_TRUE(waitFor([&] { return portsMatching(synthPorts).size() == 2; }, 5s));
    MidiOutHandle synth = 0;
    ASSERT_EQ(services.open(&synth, 0), result::NoError);
    EXPECT_EQ(services.shortMsg(synth, 0x007F3C90), result::NoError);
    testing::ChildProcess& peer = startPeerAndAwaitIt(server, services, notices, "peer");
    MidiOutHandle port = 0;
    ASSERT_EQ(services.open(&port, idOf(services, "peer:input")), result::NoError);

    int since = notices.count();
    peer.stop(SIGINT);
    server.kill();
    EXPECT_TRUE(readAtNoticesUntil(
        services, notices, since, [](const auto& ports) { return ports.empty(); }, 5s))
        << "the stopped server's ports still listed";
    MidiResult lost = result::NoError;
    EXPECT_TRUE(waitFor([&] { return (lost = services.shortMsg(synth, 0x00003C90)) == result::NoAudio; }, 5s))
        << "the synthesizer's send gave " << lost;
    EXPECT_EQ(services.close(port), result::NoError);

    ASSERT_TRUE(server.start()) << server.log();
    testing::ChildProcess& again = startPeerAndAwaitIt(server, services, notices, "peer");
    // The synthesizer plays again, through the new server, without being opened again:
    // reopened off the reading's thread, once the reading found the new server.
    MidiResult back = result::NoAudio;
    EXPECT_TRUE(
        waitFor([&] { return (back = services.shortMsg(synth, 0x007F3C90)) == result::NoError; }, 15s))
        << "the synthesizer's send on the new server gave " << back;
    const std::vector<std::string> played{ownClientName() + ":left -> system:playback_1",
                                          ownClientName() + ":right -> system:playback_2"};
    std::vector<std::string> seen;
    EXPECT_TRUE(waitFor([&] { return (seen = portsMatching(synthPorts)) == played; }, 5s))
        << "the synthesizer's ports on the new server: " << ::testing::PrintToString(seen);
    EXPECT_EQ(services.shortMsg(synth, 0x00003C90), result::NoError);
    // The port of the same name opens on the new server, and what is sent reaches it.
    ASSERT_EQ(services.open(&port, idOf(services, "peer:input")), result::NoError);
    EXPECT_EQ(services.shortMsg(port, 0x007F3590), result::NoError);
    EXPECT_TRUE(waitFor([&] { return again.output().find("90 35 7f") != std::string::npos; }, 5s))
        << again.output();
    EXPECT_EQ(services.close(port), result::NoError);
    EXPECT_EQ(services.close(synth), result::NoError);
}

// The bytes the process has in use on the heap, in every arena and in chunks of their own.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Fault guarded: each server that went keeping what its clients of ours used (the
// program's client with its queues, some 200 kB a restart), so that memory grows with
// every restart. The heap is read with the port open and played on the server of the
// moment, after warm-up restarts that settle what the first ones set up for good.
TEST(JackFollowTest, ServerRestartsLeaveTheServicesMemoryBounded) {
    constexpr int WarmUp = 3;
    constexpr int Restarts = 15;
    constexpr std::size_t BoundPerRestart = 24 * 1024;
    DummyJackServer server(64, true);
    ASSERT_TRUE(server.ready()) << server.log();
    SystemMidiServices services(jackServices(false));
    Notices notices;
    notices.attach(services);
    testing::ChildProcess* peer = &startPeerAndAwaitIt(server, services, notices, "peer");
    std::size_t settled = 0;
    std::size_t last = 0;
    for (int restart = 0;; ++restart) {
        SCOPED_TRACE("after restart " + std::to_string(restart));
        MidiOutHandle port = 0;
        ASSERT_EQ(services.open(&port, idOf(services, "peer:input")), result::NoError);
        EXPECT_EQ(services.shortMsg(port, 0x007F3590), result::NoError);
        EXPECT_TRUE(waitFor([&] { return peer->output().find("90 35 7f") != std::string::npos; }, 5s))
            << peer->output();
        if (restart == WarmUp) settled = heapInUse();
        if (restart == Restarts) {
            last = heapInUse();
            EXPECT_EQ(services.close(port), result::NoError);
            break;
        }
        const int since = notices.count();
        peer->stop(SIGINT);
        server.kill();
        ASSERT_TRUE(readAtNoticesUntil(
            services, notices, since, [](const auto& ports) { return ports.empty(); }, 5s));
        EXPECT_EQ(services.close(port), result::NoError);
        ASSERT_TRUE(server.start()) << server.log();
        peer = &startPeerAndAwaitIt(server, services, notices, "peer");
    }
    const std::size_t perRestart = (last - std::min(settled, last)) / (Restarts - WarmUp);
    std::printf("heap in use %zu bytes after %d restarts, %zu after %d: %zu a restart\n", settled, WarmUp,
                last, Restarts, perRestart);
    EXPECT_LT(perRestart, BoundPerRestart);
}

}  // namespace
}  // namespace zelbrin::midi
