// SPDX-License-Identifier: GPL-3.0-or-later
// The program's MIDI input on a real JACK server (dummy driver), with jack_midiseq as
// the sender: its port is there at once under the program's name, the notes arrive in
// order, a source that is disconnected or quits is told, and the port comes back on a
// server started again.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "backends/system/jack/jack_monitor.h"
#include "backends/system/system_midi_services.h"
#include "child_process.h"

namespace zelbrin::midi {
namespace {

using namespace std::chrono_literals;
using testing::DummyJackServer;
using testing::waitFor;

std::string ownClientName() {
    return "ZelbrinI" + std::to_string(getpid());
}

SystemServicesOptions jackOnly() {
    SystemServicesOptions options;
    options.useAlsa = false;
    options.clientName = ownClientName();
    options.synth.offline = true;
    return options;
}

// What the input told, as text: "90 3c 40", or "gone" for a lost source.
class Heard {
public:
    void attach(MidiInputServices& input) {
        input.setInputListener([this](const InputEvent& event) {
            std::lock_guard lock(mutex_);
            if (event.kind == InputEvent::Kind::SourceGone) {
                events_.push_back("gone");
                return;
            }
            char text[12];
            std::snprintf(text, sizeof text, event.size == 3 ? "%02x %02x %02x" : "%02x %02x", event.bytes[0],
                          event.bytes[1], event.bytes[2]);
            events_.push_back(text);
        });
    }
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::size_t count(const std::string& event) {
        const std::vector<std::string> all = events();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), event));
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

// Connects or disconnects two ports through a client of the test's own.
bool patch(const std::string& from, const std::string& to, bool connect) {
    jack_client_t* client =
        jack_client_open((ownClientName() + " patch").c_str(), JackNoStartServer, nullptr);
    if (client == nullptr) return false;
    const int result = connect ? jack_connect(client, from.c_str(), to.c_str())
                               : jack_disconnect(client, from.c_str(), to.c_str());
    jack_client_close(client);
    return result == 0;
}

bool serverLists(const std::string& port) {
    const std::shared_ptr<JackMonitor> watcher = JackMonitor::connect(ownClientName() + " watcher");
    if (watcher == nullptr) return false;
    const std::vector<std::string> ports = watcher->midiInputPorts();
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

// jack_midiseq's loop of 0.1 s: C4 held 50 ms, E4 held 25 ms from 50 ms on.
testing::ChildProcess& startSequencer(DummyJackServer& server) {
    return server.startClient({"jack_midiseq", "seq", "4800", "0", "60", "2400", "2400", "64", "1200"},
                              "seq.log");
}

class JackInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << server.log();
        input = services.input();
        ASSERT_NE(input, nullptr);
        heard.attach(*input);
        services.getNumDevs();
        ASSERT_TRUE(waitFor([this] { return !input->jackPortName().empty(); }, 5s)) << "no input port";
    }

    DummyJackServer server{64, true};
    SystemMidiServices services{jackOnly()};
    SystemMidiInput* input = nullptr;
    Heard heard;
};

// Faults guarded: no input port, one under another name or not at the server, our own
// input offered as an output device, notes lost, reordered or changed on the way in.
TEST_F(JackInputTest, ThePortIsThereUnderTheProgramsNameAndTheNotesArriveInOrder) {
    const std::string port = input->jackPortName();
    EXPECT_EQ(port, ownClientName() + ":in");
    EXPECT_TRUE(serverLists(port));
    EXPECT_EQ(services.getNumDevs(), 1u) << "our own input is no device";

    startSequencer(server);
    ASSERT_TRUE(waitFor([&] { return patch("seq:out", port, true); }, 5s));
    ASSERT_TRUE(waitFor([&] { return heard.events().size() >= 40; }, 5s)) << heard.events().size();
    const std::vector<std::string> loop{"90 3c 40", "80 3c 40", "90 40 40", "80 40 40"};
    const std::vector<std::string> events = heard.events();
    const auto first = std::find(loop.begin(), loop.end(), events.front());
    ASSERT_NE(first, loop.end()) << events.front();
    std::size_t at = static_cast<std::size_t>(first - loop.begin());
    for (std::size_t i = 0; i < events.size(); ++i, at = (at + 1) % loop.size()) {
        ASSERT_EQ(events[i], loop[at]) << "event " << i;
    }
}

// Faults guarded: a source that went away untold (its keys would stay lit), whether it
// was disconnected or quit; a connection made told as a loss.
TEST_F(JackInputTest, ASourceDisconnectedOrQuittingIsTold) {
    const std::string port = input->jackPortName();
    testing::ChildProcess& seq = startSequencer(server);
    ASSERT_TRUE(waitFor([&] { return patch("seq:out", port, true); }, 5s));
    ASSERT_TRUE(waitFor([&] { return heard.events().size() >= 4; }, 5s));
    EXPECT_EQ(heard.count("gone"), 0u);

    ASSERT_TRUE(patch("seq:out", port, false));
    EXPECT_TRUE(waitFor([&] { return heard.count("gone") == 1; }, 1s)) << "after the disconnection";

    ASSERT_TRUE(patch("seq:out", port, true));
    ASSERT_TRUE(waitFor([&] { return heard.events().back() != "gone"; }, 5s));
    seq.stop(SIGTERM);
    EXPECT_TRUE(waitFor([&] { return heard.count("gone") == 2; }, 1s)) << "after the sender quit";
}

// Faults guarded: no input on a server started again; a source on the server that
// stopped left untold.
TEST_F(JackInputTest, ThePortComesBackOnAServerStartedAgain) {
    const std::string port = input->jackPortName();
    testing::ChildProcess& oldSeq = startSequencer(server);
    ASSERT_TRUE(waitFor([&] { return patch("seq:out", port, true); }, 5s));
    ASSERT_TRUE(waitFor([&] { return heard.events().size() >= 4; }, 5s));

    server.kill();
    // jack_midiseq runs on without its server; a new one under its name would share the
    // old one's semaphore, so it ends first.
    oldSeq.stop(SIGKILL);
    EXPECT_TRUE(waitFor(
        [&] {
            services.getNumDevs();
            return heard.count("gone") == 1;
        },
        5s));
    EXPECT_TRUE(input->jackPortName().empty());
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_TRUE(waitFor(
        [&] {
            services.getNumDevs();
            return !input->jackPortName().empty() && serverLists(input->jackPortName());
        },
        5s));
    startSequencer(server);
    const std::size_t before = heard.events().size();
    ASSERT_TRUE(waitFor([&] { return patch("seq:out", input->jackPortName(), true); }, 5s));
    EXPECT_TRUE(waitFor([&] { return heard.events().size() >= before + 4; }, 5s));
}

}  // namespace
}  // namespace zelbrin::midi
