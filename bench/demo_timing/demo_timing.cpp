// SPDX-License-Identifier: GPL-3.0-or-later
// Plays each demo with the real thread sleep through the system MIDI services to a JACK
// peer of its own, and prints for each how long it took against the sum of its lengths
// and gaps: on the sender's clock (the whole RunDemo) and on the peer's (JACK frames from
// the first message to the last, against the sum less the silence after the last note). The pump and the host
// do nothing: this measures the steps' sleeps and sends, not a window.
//   demo_timing [demo...]   (swanee, bird, banjo, polka; all four by default)
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "backends/system/system_midi_services.h"
#include "demo/demo_player.h"
#include "demo/demo_scores.h"
#include "demo/thread_sleeper.h"
#include "midi/midi_out.h"
#include "piano/key_focus.h"
#include "piano/pressed_keys.h"
#include "support/headless_demo.h"

namespace {

using namespace zelbrin;

constexpr const char* PeerClient = "zelbrin-demo-peer";

// The peer: a JACK MIDI input that stamps every message with its frame time.
class Peer {
public:
    bool open() {
        client_ = jack_client_open(PeerClient, JackNoStartServer, nullptr);
        if (!client_) return false;
        port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Peer::process, this);
        jack_set_xrun_callback(client_, &Peer::xrun, this);
        stamps_.resize(1 << 16);
        return port_ && jack_activate(client_) == 0;
    }
    ~Peer() {
        if (client_) jack_client_close(client_);
    }
    void reset() {
        count_.store(0);
        xruns_.store(0);
    }
    // The server's late cycles since the reset; a message in one can miss the peer.
    std::size_t xruns() const { return xruns_.load(); }
    std::size_t count() const { return count_.load(); }
    // Seconds from the first message received to the last, or 0.
    double span() const {
        const std::size_t n = count();
        if (n < 2) return 0.0;
        return static_cast<double>(stamps_[n - 1] - stamps_[0]) / jack_get_sample_rate(client_);
    }

private:
    static int xrun(void* arg) {
        static_cast<Peer*>(arg)->xruns_.fetch_add(1);
        return 0;
    }
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Peer*>(arg);
        void* buffer = jack_port_get_buffer(self->port_, frames);
        const jack_nframes_t start = jack_last_frame_time(self->client_);
        const std::uint32_t events = jack_midi_get_event_count(buffer);
        for (std::uint32_t i = 0; i < events; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0) continue;
            const std::size_t at = self->count_.load(std::memory_order_relaxed);
            if (at >= self->stamps_.size()) continue;
            self->stamps_[at] = static_cast<std::uint64_t>(start) + event.time;
            self->count_.store(at + 1, std::memory_order_release);
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::vector<std::uint64_t> stamps_;
    std::atomic<std::size_t> count_{0};
    std::atomic<std::size_t> xruns_{0};
};

struct Names : midi::DeviceListControl {
    void Clear() override { entries.clear(); }
    void AddItem(const std::string& text) override { entries.push_back({text, 0}); }
    int NewIndex() const override { return static_cast<int>(entries.size()) - 1; }
    std::int32_t ItemData(int i) const override { return entries.at(static_cast<std::size_t>(i)).second; }
    void SetItemData(int i, std::int32_t v) override { entries.at(static_cast<std::size_t>(i)).second = v; }
    std::vector<std::pair<std::string, std::int32_t>> entries;
};

struct StderrPresenter : ErrorPresenter {
    void present(const std::string& text) override {
        std::fprintf(stderr, "MIDI error: %s\n", text.c_str());
        ++boxes;
    }
    int boxes = 0;
};

struct NoFocus : piano::KeyFocus {
    void focusFirstKey() override {}
};
using HeadlessHost = zelbrin::testing::HeadlessDemoHost;
using zelbrin::testing::NoPump;
using zelbrin::testing::ZeroRandom;

struct ScoreSum {
    std::int64_t ms = 0;
    std::int64_t lastGapMs = 0;  // the silence after the last note-off, which the peer cannot see
    std::size_t messages = 2;    // the start's bank select and program change
};

ScoreSum sumOf(const demo::DemoDefinition& demo) {
    const demo::Tempo tempo = demo::Tempo::fromWholeNote(demo.wholeNote);
    ScoreSum sum;
    std::int32_t length = 0, gap = 0;
    for (const demo::ScoreOp& op : demo.score) {
        if (op.kind == demo::OpKind::SetLength) length = op.duration.milliseconds(tempo);
        if (op.kind == demo::OpKind::SetGap) gap = op.duration.milliseconds(tempo);
        if (op.kind == demo::OpKind::SetProgram) sum.messages += 2;
        if (op.isStep()) {
            sum.ms += length + gap;
            sum.lastGapMs = gap;
            sum.messages += 2 * static_cast<std::size_t>(op.keyCount());
        }
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    // Random Voice plays the Polka's score: the four tunes are timed.
    std::vector<const demo::DemoDefinition*> chosen;
    for (int a = 1; a < argc; ++a) {
        if (const demo::DemoDefinition* named = demo::findDemo(argv[a]); named && !named->randomProgram)
            chosen.push_back(named);
    }
    if (chosen.empty()) {
        for (const demo::DemoDefinition& demo : demo::DemoDefinitions())
            if (!demo.randomProgram) chosen.push_back(&demo);
    }

    Peer peer;
    if (!peer.open()) {
        std::fprintf(stderr, "demo_timing: no JACK server to run on (set JACK_DEFAULT_SERVER)\n");
        return 1;
    }
    auto services = midi::makeSystemMidiServices();
    StderrPresenter presenter;
    midi::MIDI_OUT port(*services, presenter);
    Names list;
    port.FillDeviceList(list);
    const std::string wanted = std::string(PeerClient) + ":in";
    std::int32_t device = -2;
    for (const auto& [name, id] : list.entries) {
        if (name == wanted) device = id;
    }
    if (device == -2 || !port.OpenMidiOut(static_cast<midi::DeviceId>(device))) {
        std::fprintf(stderr, "demo_timing: the peer's port %s is not in the device list\n", wanted.c_str());
        return 1;
    }

    // Messages sent in the first moments after the open can miss the peer while JACK
    // makes the connection; the figures are about the demos, so let it settle.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    midi::MIDI_CMD cmd(port);
    piano::PressedKeys keys;
    NoFocus focus;
    piano::Piano piano(keys, focus, cmd);
    HeadlessHost host;
    demo::ThreadSleeper sleeper;
    NoPump pump;
    ZeroRandom random;
    demo::DemoPlayer player(keys, piano, cmd, host, sleeper, pump, random);

    std::printf("%-16s %10s %10s %9s %10s %9s %9s %6s\n", "demo", "sum (s)", "wall (s)", "wall/sum",
                "peer (s)", "peer/heard", "received", "xruns");
    for (const demo::DemoDefinition* chosenDemo : chosen) {
        const demo::DemoDefinition& demo = *chosenDemo;
        const ScoreSum sum = sumOf(demo);
        peer.reset();
        const auto start = std::chrono::steady_clock::now();
        player.RunDemo(demo);
        const auto end = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last message's cycle
        const double wall = std::chrono::duration<double>(end - start).count();
        const double sumSeconds = static_cast<double>(sum.ms) / 1000.0;
        const double heardSeconds = static_cast<double>(sum.ms - sum.lastGapMs) / 1000.0;
        std::printf("%-16s %10.3f %10.3f %9.5f %10.3f %9.5f %5zu/%zu %6zu\n", demo.caption + 1, sumSeconds,
                    wall, wall / sumSeconds, peer.span(), peer.span() / heardSeconds, peer.count(),
                    sum.messages, peer.xruns());
        std::fflush(stdout);
    }
    return presenter.boxes == 0 ? 0 : 1;
}
