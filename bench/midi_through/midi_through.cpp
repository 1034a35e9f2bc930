// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI input's pass-through against the direct path, end to end on JACK: a sender
// client of ours writes note messages that go both straight to a receiving port of ours
// (the direct path) and into Zelbrin's input, whose pass-through sends them on to another
// receiving port of ours, chosen as its device. Each message is matched on both ports
// in order and timed on JACK's clock as the receiving cycle wakes. Two runs: single
// messages at the start of a cycle, 1,000 of them at about 94 a second (the latency,
// against the goal of one period over the direct path), and a burst at 10,000 events a
// second (nothing may be lost).
// Needs DISPLAY (Xvfb) and a running JACK server; bench/run_on_servers.sh sets them up.
//   midi_through <zelbrin> [burst seconds]
#include <X11/Xlib.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "window_bench.h"

namespace {

using namespace bench;

struct Scheduled {
    jack_nframes_t frame = 0;  // JACK frame time the message is written at
    std::array<unsigned char, 3> bytes{};
};

// A JACK client of ours with one MIDI output that writes a schedule of messages, each
// at its frame, and notes the JACK time its cycle woke at.
class Sender {
public:
    explicit Sender(const char* name) {
        client_ = jack_client_open(name, JackNoStartServer, nullptr);
        if (client_ == nullptr) {
            std::fprintf(stderr, "needs a running JACK server\n");
            std::exit(1);
        }
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (port_ == nullptr || jack_set_process_callback(client_, &Sender::process, this) != 0 ||
            jack_activate(client_) != 0) {
            std::fprintf(stderr, "could not activate a JACK MIDI output\n");
            std::exit(1);
        }
    }
    ~Sender() { jack_client_close(client_); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    std::string portName() const { return jack_port_name(port_); }
    jack_client_t* client() const { return client_; }

    // A frame some cycles ahead, at the start of a cycle.
    jack_nframes_t startFrame() const {
        const jack_nframes_t period = jack_get_buffer_size(client_);
        return (jack_frame_time(client_) / period + 8) * period;
    }

    // Writes schedule (frames rising) and returns when the last message is written; sent
    // then holds, per message, the JACK time its cycle woke at.
    void send(std::vector<Scheduled> schedule) {
        schedule_ = std::move(schedule);
        sent_.assign(schedule_.size(), 0);
        next_ = 0;
        active_.store(true, std::memory_order_release);
        while (active_.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::vector<jack_time_t>& sent() const { return sent_; }

private:
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Sender*>(arg);
        void* buffer = jack_port_get_buffer(self->port_, frames);
        jack_midi_clear_buffer(buffer);
        if (!self->active_.load(std::memory_order_acquire)) return 0;
        const jack_time_t woke = jack_get_time();
        const jack_nframes_t cycleStart = jack_last_frame_time(self->client_);
        while (self->next_ < self->schedule_.size()) {
            const Scheduled& s = self->schedule_[self->next_];
            // Unsigned difference: the frame time wraps around.
            const jack_nframes_t ahead = s.frame - cycleStart;
            if (ahead >= frames && ahead < 0x80000000u) break;
            const jack_nframes_t offset = ahead < frames ? ahead : 0;
            jack_midi_event_write(buffer, offset, s.bytes.data(), 3);
            self->sent_[self->next_++] = woke;
        }
        if (self->next_ == self->schedule_.size()) self->active_.store(false, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::vector<Scheduled> schedule_;
    std::vector<jack_time_t> sent_;
    std::size_t next_ = 0;
    std::atomic<bool> active_{false};
};

// Message n: a note of the keys pressed (even n) and released (odd n), the notes, the
// velocities and the channels turning over so that neighbours differ.
std::array<unsigned char, 3> messageBytes(std::size_t n) {
    const std::size_t pair = n / 2;
    const auto channel = static_cast<unsigned char>((pair / 32) % 16);
    const auto note = static_cast<unsigned char>(53 + pair % 32);
    const auto velocity = static_cast<unsigned char>(n % 2 == 0 ? 1 + pair % 127 : 0);
    return {static_cast<unsigned char>(0x90 | channel), note, velocity};
}

struct Run {
    std::string name;
    std::size_t sent = 0;
    std::size_t direct = 0;       // matched at the direct port
    std::size_t through = 0;      // matched at the pass-through's port
    std::size_t mismatched = 0;   // arrivals at the pass-through's port out of order or changed
    std::vector<double> extraMs;  // pass-through arrival over the direct one, per message
    std::vector<double> directMs;
    std::size_t xruns = 0;
};

// The messages of schedule as they arrive at port, each with its arrival time; stops
// once all have come or none has for settleMs.
std::vector<std::optional<jack_time_t>> collect(ArrivalPort& port, std::size_t count, std::size_t* mismatched,
                                                int settleMs) {
    std::vector<std::optional<jack_time_t>> at(count);
    std::size_t next = 0;
    while (next < count) {
        std::optional<Arrival> a = port.next(settleMs);
        if (!a) break;
        if ((a->bytes[0] & 0xF0) != 0x90) continue;  // the device's program change and the like
        // In order: an arrival matches the next message, or a later one (those skipped are lost).
        std::size_t j = next;
        while (j < count && j < next + 64) {
            const std::array<unsigned char, 3> m = messageBytes(j);
            if (m[0] == a->bytes[0] && m[1] == a->bytes[1] && m[2] == a->bytes[2]) break;
            ++j;
        }
        if (j == count || j == next + 64) {
            ++*mismatched;
            continue;
        }
        at[j] = a->usecs;
        next = j + 1;
    }
    return at;
}

Run measure(const std::string& name, Sender& sender, ArrivalPort& direct, ArrivalPort& through,
            std::vector<Scheduled> schedule) {
    Run r;
    r.name = name;
    r.sent = schedule.size();
    direct.drain();
    through.drain();
    const std::size_t xrunsBefore = direct.xruns();
    sender.send(std::move(schedule));
    std::size_t ignored = 0;
    const auto atDirect = collect(direct, r.sent, &ignored, 1000);
    const auto atThrough = collect(through, r.sent, &r.mismatched, 1000);
    for (std::size_t n = 0; n < r.sent; ++n) {
        if (atDirect[n]) {
            ++r.direct;
            r.directMs.push_back(static_cast<double>(*atDirect[n] - sender.sent()[n]) / 1000.0);
        }
        if (atThrough[n]) ++r.through;
        if (atDirect[n] && atThrough[n])
            r.extraMs.push_back((static_cast<double>(*atThrough[n]) - static_cast<double>(*atDirect[n])) /
                                1000.0);
    }
    r.xruns = direct.xruns() - xrunsBefore;
    return r;
}

std::vector<Scheduled> evenly(jack_nframes_t start, std::size_t count, double framesApart,
                              std::size_t first) {
    std::vector<Scheduled> schedule(count);
    for (std::size_t i = 0; i < count; ++i) {
        schedule[i].frame = start + static_cast<jack_nframes_t>(static_cast<double>(i) * framesApart);
        schedule[i].bytes = messageBytes(first + i);
    }
    return schedule;
}

// The share of messages that reached the pass-through's port in the cycle after the
// direct path's (half a period either way allows for the wake-ups' jitter), or later.
double shareWithin(const Run& r, double periods, double periodMs) {
    if (r.extraMs.empty()) return 0;
    const auto within = std::count_if(r.extraMs.begin(), r.extraMs.end(),
                                      [&](double ms) { return ms < (periods + 0.5) * periodMs; });
    return 100.0 * static_cast<double>(within) / static_cast<double>(r.extraMs.size());
}

void print(const Run& r, double periodMs) {
    std::printf("%-28s %6zu %6zu %7zu %5zu %5zu %9.3f %9.3f %9.3f %9.3f %8.2f%% %5zu\n", r.name.c_str(),
                r.sent, r.direct, r.through, r.sent - r.through, r.mismatched, quantile(r.directMs, 0.5),
                quantile(r.extraMs, 0.5), quantile(r.extraMs, 0.99), quantile(r.extraMs, 1.0),
                shareWithin(r, 1, periodMs), r.xruns);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <zelbrin> [burst seconds]\n", argv[0]);
        return 2;
    }
    const std::string zelbrin = argv[1];
    const double seconds = argc > 2 ? std::max(0.1, std::atof(argv[2])) : 2.0;
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "needs an X display\n");
        return 1;
    }
    // The pass-through's port first: it is then the first JACK port of Zelbrin's list.
    ArrivalPort through("through-out", 1 << 17);
    ArrivalPort direct("through-direct", 1 << 17);
    Sender sender("through-in");

    char runtimeTemplate[] = "/tmp/zelbrin-through-XXXXXX";
    const std::string runtimeDir = mkdtemp(runtimeTemplate);
    const Launch l = launch(dpy, {zelbrin}, ZelbrinTitle, runtimeDir);
    if (!chooseZelbrinDevice(dpy, l.window, through)) {
        std::fprintf(stderr, "Zelbrin's device list has no entry for %s\n", through.portName().c_str());
        stop(l.pid);
        return 1;
    }
    std::string input;
    for (int tries = 0; tries < 500 && input.empty(); ++tries) {
        if (const char** ports = jack_get_ports(sender.client(), "^Zelbrin(-[0-9]+)?:in$",
                                                JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
            input = ports[0];
            jack_free(static_cast<void*>(ports));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (input.empty() || jack_connect(sender.client(), sender.portName().c_str(), input.c_str()) != 0 ||
        jack_connect(sender.client(), sender.portName().c_str(), direct.portName().c_str()) != 0) {
        std::fprintf(stderr, "could not connect the sender to Zelbrin's input and the direct port\n");
        stop(l.pid);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const jack_nframes_t period = through.period();
    const double periodMs = through.periodMs();
    // Warm-up, then single messages at the start of every eighth cycle, then the burst.
    measure("warm-up", sender, direct, through, evenly(sender.startFrame(), 64, 8.0 * period, 0));
    const Run single = measure("single, at a cycle start", sender, direct, through,
                               evenly(sender.startFrame(), 1000, 8.0 * period, 0));
    const auto burstCount = static_cast<std::size_t>(10000 * seconds) & ~std::size_t{1};
    const Run burst = measure("burst, 10,000 events/s", sender, direct, through,
                              evenly(sender.startFrame(), burstCount, through.rate() / 10000.0, 0));
    const auto [rss, rssWithoutJack] = residentMiB(l.pid);
    stop(l.pid);

    std::printf(
        "JACK period %u frames at %u Hz (%.3f ms); times on JACK's clock at the receiving cycle's wake-up\n",
        period, through.rate(), periodMs);
    std::printf("%-28s %6s %6s %7s %5s %5s %9s %9s %9s %9s %9s %5s\n", "run", "sent", "direct", "through",
                "lost", "order", "direct ms", "extra med", "extra p99", "extra max", "1 period", "xruns");
    print(single, periodMs);
    print(burst, periodMs);
    std::printf(
        "direct ms: sender's cycle to the direct port's; extra: the pass-through's port over the direct one, "
        "ms; "
        "1 period: the share that came one period after the direct path, no later; order: arrivals out of "
        "order or changed\n");
    std::printf("Zelbrin's memory at the end: %.1f MiB resident, %.1f MiB without JACK's shared memory\n",
                rss, rssWithoutJack);
    XCloseDisplay(dpy);
    rmdir(runtimeDir.c_str());
    return 0;
}
