// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the system services' figures. Each load is timed in a fresh child process of
// this program, from before its fork to the moment the synthesizer is ready, so the
// figure includes starting the process; the sends run against a JACK dummy server
// started here, with jack_midi_dump as the port's peer.
#include <jack/jack.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "backends/system/system_midi_services.h"
#include "child_process.h"
#include "midi/services/result_codes.h"

namespace {

using namespace zelbrin;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// CLOCK_MONOTONIC has one origin for all processes on the machine, so timeLoad can subtract its
// own reading from the one a child printed.
double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Child: load the SoundFont found in dir, then print when it was ready and the
// resident memory.
int loadChild(const char* dir, bool dynamic) {
    midi::SystemServicesOptions options;
    options.synth.offline = true;
    options.synth.soundFontDirs = {dir};
    options.synth.dynamicSampleLoading = dynamic;
    // The loads run before main starts its JACK server, so the child asks for neither backend.
    options.useAlsa = false;
    options.useJack = false;
    midi::SystemMidiServices services(options);
    // Returning without printing is how a child reports failure: timeLoad then reads end of file
    // instead of a line.
    if (!services.synth().waitUntilReady(30s)) return 1;
    // Taken before getrusage and printf, so neither adds to the load time.
    const double ready = monotonicMs();
    rusage usage{};
    // On Linux ru_maxrss is the peak resident size in kilobytes, which timeLoad divides by 1024.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %ld\n", ready, usage.ru_maxrss);
    return 0;
}

// Both fields stay 0 when a run fails, and main tests ms for that before dividing by it.
struct Load {
    double ms = 0;
    double megabytes = 0;
};

// Runs the load five times, one child after another, and returns the median time with the memory
// of the last run. One run without a readable line gives up the whole measurement and returns
// zeros.
Load timeLoad(const char* self, const fs::path& dir, bool dynamic) {
    std::vector<double> times;
    double megabytes = 0;
    for (int run = 0; run < 5; ++run) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return {};
        // Read before fork, so process creation, exec and dynamic linking all count towards the
        // figure.
        const double start = monotonicMs();
        const pid_t pid = fork();
        if (pid == 0) {
            // The child's printf goes to descriptor 1, so the pipe has to take its place before
            // exec.
            dup2(pipeFds[1], 1);
            execl(self, self, "--load", dir.c_str(), dynamic ? "dynamic" : "full",
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves without flushing the stdio buffers
            // copied from the parent, which would print its pending text twice.
            _exit(127);
        }
        // The parent must drop its own write end, or read would never see end of file when a child
        // exits without printing.
        close(pipeFds[1]);
        char line[128] = {};
        const ssize_t n = read(pipeFds[0], line, sizeof line - 1);
        close(pipeFds[0]);
        // Reaps the child, so that the next run starts only after this one has fully ended.
        waitpid(pid, nullptr, 0);
        double ready = 0;
        long kilobytes = 0;
        if (n <= 0 || std::sscanf(line, "%lf %ld", &ready, &kilobytes) != 2) return {};
        times.push_back(ready - start);
        megabytes = kilobytes / 1024.0;
    }
    std::sort(times.begin(), times.end());
    // With five sorted times this is index 2, the third smallest, so a single slow run does not
    // move the result.
    return {times[times.size() / 2], megabytes};
}

// median and p99 are in microseconds; failures counts the sends that did not return NoError, whose
// times are still among the samples.
struct SendTimes {
    double median = 0;
    double p99 = 0;
    int failures = 0;
};

// 10,000 sends, alternating note on and note off, timed one by one. Paused every 100
// sends so the JACK port's ring buffer (drained once per 64-frame period) never fills.
SendTimes timeSends(midi::MidiServices& services, midi::MidiOutHandle handle) {
    std::vector<double> ns;
    // Reserving up front keeps the vector from reallocating between the timed sends.
    ns.reserve(10000);
    int failures = 0;
    for (int i = 0; i < 10000; ++i) {
        // The status is the lowest byte: 0x007F3C90 is 0x90, note 0x3C (60), velocity 0x7F (127).
        // The same message with velocity 0 acts as the note off.
        const std::uint32_t message = (i % 2 == 0) ? 0x007F3C90u : 0x00003C90u;
        const auto start = std::chrono::steady_clock::now();
        const midi::MidiResult result = services.shortMsg(handle, message);
        const auto end = std::chrono::steady_clock::now();
        if (result != midi::result::NoError) ++failures;
        ns.push_back(std::chrono::duration<double, std::nano>(end - start).count());
        // The pause falls after the end time was taken, so it is not part of any sample.
        if (i % 100 == 99) std::this_thread::sleep_for(3ms);
    }
    std::sort(ns.begin(), ns.end());
    // For 10,000 sorted samples these are indexes 5000 and 9900; dividing by 1000 turns
    // nanoseconds into microseconds.
    return {ns[ns.size() / 2] / 1000.0, ns[ns.size() * 99 / 100] / 1000.0, failures};
}

}  // namespace

// A JACK client of the bench's own that hears what reaches its input: the JACK clock's
// time (microseconds) of the first cycle that brought sound, once armed.
class Ear {
public:
    // The port is registered and the callback set before jack_activate, since process reads input_
    // as soon as cycles start. Any failure leaves client_ null, which ready() reports and the
    // destructor relies on.
    Ear() {
        client_ = jack_client_open("bench ear", JackNoStartServer, nullptr);
        if (client_ == nullptr) return;
        input_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Ear::process, this);
        if (input_ == nullptr || jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~Ear() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    // The callback holds this object's address and the destructor closes the client, so a copy
    // would close the same client twice.
    Ear(const Ear&) = delete;
    Ear& operator=(const Ear&) = delete;
    bool ready() const { return client_ != nullptr; }
    // Connects to port and waits a few periods for the connection to carry.
    bool listenTo(const char* port) {
        if (jack_connect(client_, port, jack_port_name(input_)) != 0) return false;
        std::this_thread::sleep_for(10ms);
        return true;
    }
    // Zero means nothing heard yet. Call this before sending the note, or the time of an earlier
    // sound stays in place.
    void arm() { heardAt_.store(0, std::memory_order_release); }
    std::uint64_t now() const { return jack_get_time(); }
    // The time sound was first heard since arm(), waiting up to a second; 0 when it was not.
    std::uint64_t heard() const {
        testing::waitFor([&] { return heardAt_.load(std::memory_order_acquire) != 0; }, 1s);
        return heardAt_.load(std::memory_order_acquire);
    }

private:
    // Runs on JACK's thread and stores a time only while heardAt_ is 0, so later cycles of the
    // same note leave the first time alone. A sample counts once it is beyond 1e-4 of full scale
    // (-80 dB) in either direction.
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Ear*>(arg);
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(self->input_, frames));
        if (self->heardAt_.load(std::memory_order_relaxed) == 0 &&
            std::any_of(samples, samples + frames, [](float x) { return std::fabs(x) > 1e-4f; }))
            self->heardAt_.store(jack_get_time(), std::memory_order_release);
        return 0;
    }
    jack_client_t* client_ = nullptr;
    jack_port_t* input_ = nullptr;
    std::atomic<std::uint64_t> heardAt_{0};
};

// Sorts its own copy, so the caller's order is kept. An even count gives the upper of the two
// middle values, and no values give 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The synthesizer's first note with its output open, and after it was closed for
// idleness and opened again by the open (which is timed too), side by side.
void timeReopens(midi::SystemMidiServices& services) {
    Ear ear;
    if (!ear.ready()) {
        std::printf("no listening client; no reopen figures\n");
        return;
    }
    constexpr int Rounds = 15;
    // Plays note 0x45 (69) at full velocity and returns the milliseconds from just before the send
    // to the cycle that carried sound, or -1 if none came within a second. Both times come from
    // JACK's clock in microseconds.
    const auto noteAfter = [&](midi::MidiOutHandle handle) {
        ear.arm();
        const std::uint64_t sent = ear.now();
        services.shortMsg(handle, 0x007F4590);
        const std::uint64_t heard = ear.heard();
        services.shortMsg(handle, 0x00004590);
        std::this_thread::sleep_for(50ms);
        return heard != 0 ? (heard - sent) / 1000.0 : -1.0;
    };
    std::vector<double> open, reopen, reopened;
    for (int round = 0; round < Rounds; ++round) {
        midi::MidiOutHandle synth = 0;
        const double start = monotonicMs();
        if (services.open(&synth, 0) != midi::result::NoError) continue;
        const double took = monotonicMs() - start;
        // Closing the output removes its ports and with them the connection, so each round has to
        // connect again.
        if (!ear.listenTo("Zelbrin:left")) continue;
        reopen.push_back(took);
        // The order matters: the first note after the open gives the reopened figure, and the
        // second, with the output already running, gives the one to compare it with.
        reopened.push_back(noteAfter(synth));
        open.push_back(noteAfter(synth));
        services.close(synth);
        // The output closes idleClose later; its ports go with it.
        std::this_thread::sleep_for(300ms);
    }
    std::printf("\nThe synthesizer's output, closed while no handle is open (%zu rounds):\n", reopen.size());
    std::printf("  open of the closed output: median %.2f ms (its ports registered and connected)\n",
                median(reopen));
    std::printf(
        "  first note after it: median %.2f ms, send to the cycle that brought it; with the output\n"
        "  open all along: median %.2f ms (%.2fx)\n",
        median(reopened), median(open), median(open) > 0 ? median(reopened) / median(open) : 0);
}

int main(int argc, char** argv) {
    // timeLoad starts this same program with these arguments, so the check comes before any of the
    // bench's own work.
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0)
        return loadChild(argv[2], std::strcmp(argv[3], "dynamic") == 0);

    const char* self = "/proc/self/exe";
    char selfPath[4096] = {};
    // readlink writes no terminator; the zeroed array and the one byte held back supply it.
    if (readlink(self, selfPath, sizeof selfPath - 1) <= 0) return 1;

    std::printf("Synthesizer ready, from process start (median of 5 runs; peak resident memory):\n");
    // The process id in the name keeps two benches running at once out of each other's directory.
    const fs::path scratch = fs::temp_directory_path() / ("zelbrin-bench-" + std::to_string(getpid()));
    for (const char* name : {"FluidR3_GM.sf2", "TimGM6mb.sf2"}) {
        const fs::path font = fs::path("/usr/share/sounds/sf2") / name;
        if (!fs::exists(font)) {
            std::printf("  %-16s not installed\n", name);
            continue;
        }
        const fs::path dir = scratch / name;
        fs::create_directories(dir);
        // Each font is linked into a directory of its own, so the child searching that directory
        // finds this font and no other.
        fs::create_symlink(font, dir / name);
        const Load dynamic = timeLoad(selfPath, dir, true);
        const Load full = timeLoad(selfPath, dir, false);
        std::printf("  %-16s %6.1f ms %6.1f MB   (all samples at load: %6.1f ms %6.1f MB; %.1fx the time)\n",
                    name, dynamic.ms, dynamic.megabytes, full.ms, full.megabytes,
                    dynamic.ms > 0 ? full.ms / dynamic.ms : 0);
    }
    // Removes the links themselves and not the installed fonts they point to. With no font
    // installed there is no directory, and the call does nothing.
    fs::remove_all(scratch);

    // Declared before services, so it is destroyed after it and the server outlives the client
    // that uses it.
    testing::DummyJackServer server;
    if (!server.ready()) {
        std::printf("JACK server did not start; no latency or send figures\n");
        return 1;
    }
    testing::ChildProcess& dump = server.startClient({"jack_midi_dump"}, "dump.log");
    static_cast<void>(dump);

    midi::SystemServicesOptions options;
    options.useAlsa = false;
    // Short enough for the 300 ms pause in timeReopens to outlast it. The synth handle stays open
    // through the latency and send figures, so the output is not idle during them.
    options.synth.idleClose = 100ms;
    midi::SystemMidiServices services(options);
    midi::MidiOutHandle synth = 0;
    if (services.open(&synth, midi::MidiMapperId) != midi::result::NoError ||
        !services.synth().waitUntilReady(10s)) {
        std::printf("the synthesizer did not open\n");
        return 1;
    }
    const midi::SynthOptions defaults;
    std::printf("\nOutput latency as configured:\n");
    std::printf("  %s (in use here): %.2f ms (one period of the server, 64 frames at %d Hz)\n",
                services.synth().audioDriver().c_str(), services.synth().outputLatencyMs(),
                services.synth().sampleRate());
    // Computed from the default options, not measured. For example, 2 periods of 512 frames at
    // 48000 Hz would give 21.33 ms. Starting with 1000.0 keeps the whole expression in floating
    // point.
    std::printf("  PulseAudio / ALSA: %.2f ms (%d periods of %d frames at %d Hz)\n",
                1000.0 * defaults.periods * defaults.periodSize / defaults.sampleRate, defaults.periods,
                defaults.periodSize, defaults.sampleRate);

    midi::MidiOutHandle port = 0;
    std::uint32_t portId = 0;
    // The dump program registers its port some time after it starts, so the device list is
    // searched again until the name turns up or 10 seconds pass. The open is tried only after a
    // match has set portId.
    if (!testing::waitFor(
            [&] {
                const std::uint32_t count = services.getNumDevs();
                for (std::uint32_t id = 1; id < count; ++id) {
                    midi::MidiOutCaps caps;
                    if (services.getDevCaps(id, &caps, sizeof caps) == 0 &&
                        caps.productName() == "midi-monitor:input") {
                        portId = id;
                        return true;
                    }
                }
                return false;
            },
            10s) ||
        services.open(&port, portId) != midi::result::NoError) {
        std::printf("jack_midi_dump's port did not open\n");
        return 1;
    }

    const SendTimes toSynth = timeSends(services, synth);
    const SendTimes toPort = timeSends(services, port);
    std::printf("\nOne short-message send (10,000 sends):\n");
    std::printf("  to the synthesizer: median %.2f us, p99 %.2f us, %d refused\n", toSynth.median,
                toSynth.p99, toSynth.failures);
    std::printf("  to a JACK port:     median %.2f us, p99 %.2f us, %d refused\n", toPort.median, toPort.p99,
                toPort.failures);
    std::printf("  synthesizer / JACK port: %.1fx (median)\n",
                toPort.median > 0 ? toSynth.median / toPort.median : 0);
    // Both handles are closed first because timeReopens measures an output that no handle keeps
    // open.
    services.close(port);
    services.close(synth);
    // Ear connects to the synthesizer's JACK port, so these figures exist only when that driver is
    // in use.
    if (services.synth().audioDriver() == "jack") timeReopens(services);
    return 0;
}
