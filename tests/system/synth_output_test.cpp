// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synthesizer's audio output on a real JACK server (dummy driver): it closes
// a while after its last handle closes, so that the server has no port of the
// synthesizer's left to wake, and opens again, connected to the server's playback ports,
// at the next open, where the first note is heard. What the server shows is read by a
// client of the test's own, and what the synthesizer plays is heard by another,
// connected to the synthesizer's left port.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/system/system_midi_services.h"
#include "child_process.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {
namespace {

using namespace std::chrono_literals;
using testing::DummyJackServer;
using testing::waitFor;

constexpr auto IdleClose = 300ms;
constexpr std::uint32_t NoteOn = 0x007F4590;  // A4, velocity 127
constexpr std::uint32_t NoteOff = 0x00004590;

std::string ownClientName() {
    return "ZelbrinO" + std::to_string(getpid());
}

// The synthesizer's two audio ports, as the server names them.
std::string synthPort(const char* side) {
    return ownClientName() + ":" + side;
}

SystemServicesOptions synthOnJack() {
    SystemServicesOptions options;
    options.useAlsa = false;
    options.clientName = ownClientName();
    options.synth.clientName = ownClientName() + " Synthesizer";
    options.synth.audioDrivers = {"jack"};
    options.synth.idleClose = IdleClose;
    return options;
}

// A client of the test's own: lists the server's audio ports with their connections,
// and hears what reaches its input, once connected to a port.
class Listener {
public:
    Listener() {
        client_ = jack_client_open((ownClientName() + " ear").c_str(), JackNoStartServer, nullptr);
        if (client_ == nullptr) return;
        input_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Listener::process, this);
        if (input_ == nullptr || jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~Listener() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool ready() const { return client_ != nullptr; }

    // The synthesizer's audio ports, each with the ports it is connected to but this
    // client's: "left -> system:playback_1".
    std::vector<std::string> synthPorts() const {
        std::vector<std::string> found;
        for (const char* side : {"left", "right"}) {
            jack_port_t* port = jack_port_by_name(client_, synthPort(side).c_str());
            if (port == nullptr) continue;
            std::string entry = side;
            if (const char** peers = jack_port_get_all_connections(client_, port)) {
                for (const char** peer = peers; *peer != nullptr; ++peer) {
                    if (std::string(*peer) != jack_port_name(input_)) entry += std::string(" -> ") + *peer;
                }
                jack_free(static_cast<void*>(peers));
            }
            found.push_back(entry);
        }
        return found;
    }

    bool listenTo(const std::string& port) {
        return jack_connect(client_, port.c_str(), jack_port_name(input_)) == 0;
    }
    // Forgets what was heard: the next sound counts from now.
    void reset() { heardAt_.store(0, std::memory_order_release); }
    bool heard() const { return heardAt_.load(std::memory_order_acquire) != 0; }

private:
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Listener*>(arg);
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(self->input_, frames));
        if (self->heardAt_.load(std::memory_order_relaxed) == 0 &&
            std::any_of(samples, samples + frames, [](float s) { return std::fabs(s) > 1e-3f; }))
            self->heardAt_.store(jack_last_frame_time(self->client_) | 1, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* input_ = nullptr;
    std::atomic<std::uint32_t> heardAt_{0};
};

const std::vector<std::string> Playing{"left -> system:playback_1", "right -> system:playback_2"};

class SynthOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << server.log();
        ASSERT_TRUE(listener.ready());
        services = std::make_unique<SystemMidiServices>(synthOnJack());
        ASSERT_EQ(services->open(&first, 0), result::NoError);
        if (!services->synth().waitUntilReady(20s)) GTEST_SKIP() << "no General MIDI SoundFont installed";
        ASSERT_EQ(services->synth().audioDriver(), "jack");
        ASSERT_TRUE(waitFor([&] { return listener.synthPorts() == Playing; }, 5s))
            << ::testing::PrintToString(listener.synthPorts());
    }

    // Whether a note sent now is heard at the synthesizer's left port within timeout.
    bool noteHeard(MidiOutHandle handle, std::chrono::milliseconds timeout) {
        listener.reset();
        if (services->shortMsg(handle, NoteOn) != result::NoError) return false;
        const bool heard = waitFor([&] { return listener.heard(); }, timeout);
        services->shortMsg(handle, NoteOff);
        return heard;
    }

    DummyJackServer server{64, true};
    Listener listener;
    std::unique_ptr<SystemMidiServices> services;
    MidiOutHandle first = 0;
};

// Faults guarded: the synthesizer rendering silence to the server for good once another
// device is chosen; an output closed with its handle still open; a reopened output
// unconnected, or silent for its first note.
TEST_F(SynthOutput, ClosesAfterTheLastHandleAndOpensAgainForTheNextNote) {
    ASSERT_TRUE(listener.listenTo(synthPort("left")));
    EXPECT_TRUE(noteHeard(first, 5s)) << "the synthesizer was not heard before its close";
    // The mapper shares the synthesizer: the output stays while either is open.
    MidiOutHandle mapper = 0;
    ASSERT_EQ(services->open(&mapper, MidiMapperId), result::NoError);
    ASSERT_EQ(services->close(first), result::NoError);
    std::this_thread::sleep_for(3 * IdleClose);
    EXPECT_EQ(listener.synthPorts(), Playing) << "the output closed while the mapper was open";
    ASSERT_EQ(services->close(mapper), result::NoError);
    EXPECT_TRUE(waitFor([&] { return listener.synthPorts().empty(); }, 5s))
        << "the output stayed open without a handle: " << ::testing::PrintToString(listener.synthPorts());

    for (int reopen = 1; reopen <= 2; ++reopen) {
        MidiOutHandle again = 0;
        ASSERT_EQ(services->open(&again, 0), result::NoError) << "reopen " << reopen;
        EXPECT_EQ(listener.synthPorts(), Playing) << "reopen " << reopen;
        ASSERT_TRUE(listener.listenTo(synthPort("left")));
        EXPECT_TRUE(noteHeard(again, 5s)) << "the first note after reopen " << reopen << " was not heard";
        ASSERT_EQ(services->close(again), result::NoError);
        EXPECT_TRUE(waitFor([&] { return listener.synthPorts().empty(); }, 5s)) << "reopen " << reopen;
    }
}

// Faults guarded: an output that closes under a handle opened just before its close was
// due (the close and the open crossing).
TEST_F(SynthOutput, AnOpenJustBeforeTheCloseKeepsTheOutput) {
    ASSERT_EQ(services->close(first), result::NoError);
    std::this_thread::sleep_for(IdleClose - 50ms);
    MidiOutHandle again = 0;
    ASSERT_EQ(services->open(&again, 0), result::NoError);
    std::this_thread::sleep_for(3 * IdleClose);
    EXPECT_EQ(listener.synthPorts(), Playing);
    ASSERT_TRUE(listener.listenTo(synthPort("left")));
    EXPECT_TRUE(noteHeard(again, 5s));
    ASSERT_EQ(services->close(again), result::NoError);
}

}  // namespace
}  // namespace zelbrin::midi
