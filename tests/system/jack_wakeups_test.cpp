// SPDX-License-Identifier: GPL-3.0-or-later
// A peer that leaves while a client of this process opens leaves a stale entry in
// libjack's table of wake-ups; the next client of ours given that entry is never woken
// and the server's graph stalls. Against a real dummy server, with a peer that closes
// the moment our client arrives: the fixture makes the stall, and an open of ours clears
// the entry first.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "backends/system/jack/jack_monitor.h"
#include "child_process.h"

namespace zelbrin::midi {
namespace {

using namespace std::chrono_literals;
using testing::DummyJackServer;
using testing::waitFor;

// The server's futex files that this process maps though the server removed them.
int removedFutexFiles(const std::string& server) {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        const bool futex = line.find("/jack_sem.") != std::string::npos &&
                           line.find("_" + server + "_") != std::string::npos;
        if (futex && line.find(" (deleted)") != std::string::npos) ++count;
    }
    return count;
}

struct ClientCloser {
    void operator()(jack_client_t* client) const { jack_client_close(client); }
};
using Client = std::unique_ptr<jack_client_t, ClientCloser>;

// An active client of this process that counts its cycles.
class CountingClient {
public:
    explicit CountingClient(const char* name) : client_(jack_client_open(name, JackNoStartServer, nullptr)) {
        if (client_ == nullptr) return;
        jack_set_process_callback(
            client_.get(),
            [](jack_nframes_t, void* arg) {
                ++*static_cast<std::atomic<int>*>(arg);
                return 0;
            },
            &cycles_);
        jack_activate(client_.get());
    }
    // Whether the server woke it for a cycle within a second.
    bool woken() {
        return client_ != nullptr && waitFor([this] { return cycles_ > 0; }, 1s);
    }

private:
    std::atomic<int> cycles_{0};
    Client client_;
};

class JackWakeups : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.ready()) << "jackd did not start:\n" << server.log(); }

    // Opens a first client of this process, straight through libjack, while a peer
    // leaves. The peer's leaving falls within the open nearly always; a few tries make
    // sure of it.
    Client openWhilePeerLeaves() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::string peer = "leaver" + std::to_string(attempt);
            testing::ChildProcess& leaver =
                server.startClient({ZELBRIN_LEAVE_ON_ARRIVAL, peer}, peer + ".log");
            if (!waitFor([&] { return leaver.output().find("ready") != std::string::npos; }, 10s)) continue;
            Client first(jack_client_open("first", JackNoStartServer, nullptr));
            if (first == nullptr) continue;
            waitFor([&] { return !leaver.running(); }, 5s);
            if (waitFor([&] { return removedFutexFiles(server.name()) > 0; }, 200ms)) return first;
        }
        return nullptr;
    }

    DummyJackServer server;
};

TEST_F(JackWakeups, ClientGivenAPeersStaleEntryIsNeverWoken) {
    const Client first = openWhilePeerLeaves();
    ASSERT_NE(first, nullptr) << "no peer left while the first client opened";
    CountingClient next("next");
    EXPECT_FALSE(next.woken()) << "the fixture no longer makes the stall it stands for";
}

TEST_F(JackWakeups, OpenOfOursClearsTheStaleEntryFirst) {
    const Client first = openWhilePeerLeaves();
    ASSERT_NE(first, nullptr) << "no peer left while the first client opened";
    const std::shared_ptr<JackMonitor> monitor = JackMonitor::connect("monitor");
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(removedFutexFiles(server.name()), 0);
    CountingClient next("next");
    EXPECT_TRUE(next.woken()) << "the server's graph stalled:\n" << server.log();
}

}  // namespace
}  // namespace zelbrin::midi
