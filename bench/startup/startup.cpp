// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up against the minimal Qt + RtMidi program, in one run on JACK under Xvfb: the
// time from exec to the window being mapped (launches alternating between the two),
// the time from the window being mapped to the built-in synthesizer's first audible
// note (a piano key pressed with the mouse as soon as the window maps, held until it
// sounds), whether the notes played after that all sound at once, and the resident
// memory without JACK's shared segments once an instrument has played.
// The bench's two audio inputs are the server's only physical playback ports (the
// dummy driver runs without its own, see bench_startup in startup.cmake), so they are
// what the synthesizer connects its output to, as it does to a machine's speakers.
// Needs DISPLAY (Xvfb) and a running JACK server; bench/run_on_servers.sh sets them up.
//   startup <zelbrin> <minimal_keys> [launches] [notes]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "window_bench.h"

namespace {

using namespace bench;

// Above this peak a cycle holds sound (-60 dB below full scale).
constexpr float Audible = 1e-3f;
// Goals, from the start-up work's brief.
constexpr double MappedRatioGoal = 1.15;
constexpr double ReadyAfterMappedGoalMs = 60;
constexpr double ResidentGoalMiB = 48;

// A JACK client with a MIDI input (for the minimal program to connect to; what arrives
// there is dropped) and two physical audio inputs whose per-cycle peak it records,
// stamped with CLOCK_MONOTONIC at the start of the cycle, the clock the launches use.
class SoundProbe {
public:
    struct Cycle {
        double atMs;
        float peak;
    };

    SoundProbe() : cycles_(1 << 16) {
        client_ = jack_client_open("zelbrin-startup", JackNoStartServer, nullptr);
        if (client_ == nullptr) {
            std::fprintf(stderr, "needs a running JACK server\n");
            std::exit(1);
        }
        midi_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        const unsigned long speaker = JackPortIsInput | JackPortIsPhysical | JackPortIsTerminal;
        left_ = jack_port_register(client_, "playback_1", JACK_DEFAULT_AUDIO_TYPE, speaker, 0);
        right_ = jack_port_register(client_, "playback_2", JACK_DEFAULT_AUDIO_TYPE, speaker, 0);
        if (!midi_ || !left_ || !right_ ||
            jack_set_process_callback(client_, &SoundProbe::process, this) != 0 ||
            jack_activate(client_) != 0) {
            std::fprintf(stderr, "could not activate the bench's JACK ports\n");
            std::exit(1);
        }
    }
    ~SoundProbe() { jack_client_close(client_); }
    SoundProbe(const SoundProbe&) = delete;
    SoundProbe& operator=(const SoundProbe&) = delete;

    std::string midiPortName() const { return jack_port_name(midi_); }
    double periodMs() const { return 1000.0 * jack_get_buffer_size(client_) / jack_get_sample_rate(client_); }
    // Whether the other physical playback ports are gone, so the synthesizer can only
    // connect to these.
    bool onlyPlaybackPorts() const {
        const char** ports =
            jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | JackPortIsPhysical);
        int count = 0;
        for (const char** p = ports; p != nullptr && *p != nullptr; ++p) ++count;
        if (ports != nullptr) jack_free(static_cast<void*>(ports));
        return count == 2;
    }

    // The start of the first cycle from afterMs on whose peak passes level; empty when
    // none comes before untilMs.
    std::optional<double> firstCycleAbove(float level, double afterMs, double untilMs) {
        std::size_t seen = 0;
        while (monotonicMs() < untilMs) {
            const std::size_t head = head_.load(std::memory_order_acquire);
            for (std::size_t i = seen; i < head; ++i) {
                const std::size_t oldest = head > cycles_.size() ? head - cycles_.size() : 0;
                if (i < oldest) continue;
                const Cycle& c = cycles_[i % cycles_.size()];
                if (c.atMs >= afterMs && c.peak > level) return c.atMs;
            }
            seen = head;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return std::nullopt;
    }

    // Waits until quietMs in a row have stayed under level; false at timeoutMs.
    bool waitForQuiet(float level, double quietMs, double timeoutMs) {
        const double start = monotonicMs();
        while (monotonicMs() - start < timeoutMs) {
            const std::size_t head = head_.load(std::memory_order_acquire);
            const double now = monotonicMs();
            bool quiet = head > 0;
            for (std::size_t i = head; i-- > 0 && head - i < cycles_.size();) {
                const Cycle& c = cycles_[i % cycles_.size()];
                if (c.atMs < now - quietMs) break;
                if (c.peak >= level) quiet = false;
            }
            if (quiet) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

private:
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<SoundProbe*>(arg);
        const double now = monotonicMs();
        float peak = 0;
        for (jack_port_t* port : {self->left_, self->right_}) {
            const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, frames));
            for (jack_nframes_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(samples[i]));
        }
        const std::size_t head = self->head_.load(std::memory_order_relaxed);
        self->cycles_[head % self->cycles_.size()] = {now, peak};
        self->head_.store(head + 1, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* midi_ = nullptr;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    std::vector<Cycle> cycles_;
    std::atomic<std::size_t> head_{0};
};

struct Figures {
    std::vector<double> mappedMs;
    std::vector<double> readyAfterMappedMs;  // Zelbrin: the first note audible after the map
    std::vector<double> noteMs;              // Zelbrin: key to sound, notes after the first
    int notesLost = 0;
    double rssMiB = 0, rssWithoutJackMiB = 0;
};

// The piano key the bench plays with the mouse: key 31 (note 84), in the client area
// below the menu bar.
std::pair<int, int> keyPoint(Display* dpy, Window w) {
    const Geometry g = geometry(dpy, w);
    return {g.x + 600, g.y + static_cast<int>(g.height) - 376 + 184};
}

void press(Display* dpy, bool down) {
    XTestFakeButtonEvent(dpy, 1, down ? True : False, 0);
    XFlush(dpy);
}

// Presses the key as soon as the window is mapped and holds it until the note sounds.
std::optional<double> firstNoteAfterMap(Display* dpy, SoundProbe& probe, const Launch& l, double mappedAt) {
    const auto [x, y] = keyPoint(dpy, l.window);
    XTestFakeMotionEvent(dpy, -1, x, y, 0);
    press(dpy, true);
    const std::optional<double> heard = probe.firstCycleAbove(Audible, mappedAt, mappedAt + 5000);
    press(dpy, false);
    if (!heard) return std::nullopt;
    return *heard - mappedAt;
}

// Plays notes one at a time once the synthesizer sounds, each once the last has died
// down, and stamps the cycle that first carries it.
void notesAfterReady(Display* dpy, SoundProbe& probe, Figures& f, int notes) {
    for (int i = 0; i < notes; ++i) {
        probe.waitForQuiet(Audible, 30, 4000);
        const double pressed = monotonicMs();
        press(dpy, true);
        const std::optional<double> heard = probe.firstCycleAbove(Audible, pressed, pressed + 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        press(dpy, false);
        if (heard) {
            f.noteMs.push_back(*heard - pressed);
        } else {
            ++f.notesLost;
        }
    }
}

void typeKeys(Display* dpy, int count) {
    const KeyCode q = XKeysymToKeycode(dpy, XK_q);
    for (int i = 0; i < count; ++i) {
        XTestFakeKeyEvent(dpy, q, True, 0);
        XTestFakeKeyEvent(dpy, q, False, 0);
        XFlush(dpy);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

// The SoundFont the synthesizer takes first, as it looks for one: default-GM.sf2, then
// FluidR3_GM.sf2, in the sounds/sf2 folders of the XDG data directories.
std::string soundFontInUse() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
    for (const char* name : {"default-GM.sf2", "FluidR3_GM.sf2"}) {
        std::size_t from = 0;
        while (from <= list.size()) {
            const std::size_t to = std::min(list.find(':', from), list.size());
            const std::filesystem::path file =
                std::filesystem::path(list.substr(from, to - from)) / "sounds/sf2" / name;
            std::error_code error;
            if (std::filesystem::exists(file, error)) return std::filesystem::canonical(file, error).string();
            from = to + 1;
        }
    }
    return "none found";
}

const char* verdict(bool within) {
    return within ? "within" : "over";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <zelbrin> <minimal_keys> [launches] [notes]\n", argv[0]);
        return 2;
    }
    const std::string zelbrin = argv[1], minimal = argv[2];
    const int launches = argc > 3 ? std::max(5, std::atoi(argv[3])) : 7;
    const int notes = argc > 4 ? std::max(1, std::atoi(argv[4])) : 30;

    Display* dpy = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!dpy || !XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "needs an X display with XTest\n");
        return 1;
    }
    SoundProbe probe;
    if (!probe.onlyPlaybackPorts()) {
        std::fprintf(stderr, "the JACK server has physical playback ports of its own; run it with -P 0\n");
        return 1;
    }
    // The runtime folder on a tmpfs, as a desktop session's (/run/user/<uid>) is: the
    // program syncs its lock file there, which on a disk waits for the disk.
    char runtimeTemplate[] = "/dev/shm/zelbrin-startup-XXXXXX";
    const std::string runtimeDir = mkdtemp(runtimeTemplate);

    Figures floor, zel;
    for (int run = 0; run < launches; ++run) {
        const bool last = run + 1 == launches;
        const Launch m = launch(dpy, {minimal, probe.midiPortName()}, FloorTitle, runtimeDir);
        floor.mappedMs.push_back(m.mappedMs);
        if (last) {
            pointAtMiddle(dpy, m.window);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            typeKeys(dpy, 10);
            std::tie(floor.rssMiB, floor.rssWithoutJackMiB) = residentMiB(m.pid);
        }
        stop(m.pid);

        const Launch z = launch(dpy, {zelbrin}, ZelbrinTitle, runtimeDir);
        zel.mappedMs.push_back(z.mappedMs);
        const std::optional<double> ready = firstNoteAfterMap(dpy, probe, z, z.startedMs + z.mappedMs);
        if (!ready) {
            std::fprintf(stderr, "the synthesizer sounded no note within 5 s of the window\n");
            stop(z.pid);
            return 1;
        }
        zel.readyAfterMappedMs.push_back(*ready);
        if (last) {
            notesAfterReady(dpy, probe, zel, notes);
            std::tie(zel.rssMiB, zel.rssWithoutJackMiB) = residentMiB(z.pid);
        }
        stop(z.pid);
    }

    const double floorMapped = quantile(floor.mappedMs, 0.5), zelMapped = quantile(zel.mappedMs, 0.5);
    const double mappedRatio = floorMapped > 0 ? zelMapped / floorMapped : 0;
    const double readyMedian = quantile(zel.readyAfterMappedMs, 0.5);
    const double readyWorst = quantile(zel.readyAfterMappedMs, 1.0);
    std::printf("%d launches each, alternating; SoundFont: %s; JACK period %.2f ms\n", launches,
                soundFontInUse().c_str(), probe.periodMs());
    std::printf("%-22s %16s %12s %14s\n", "program", "mapped ms (med)", "RSS MiB", "RSS-JACK MiB");
    std::printf("%-22s %16.1f %12.1f %14.1f\n", "minimal Qt + RtMidi", floorMapped, floor.rssMiB,
                floor.rssWithoutJackMiB);
    std::printf("%-22s %16.1f %12.1f %14.1f\n", "Zelbrin", zelMapped, zel.rssMiB, zel.rssWithoutJackMiB);
    std::printf("window mapped, Zelbrin / minimal: %.3f (goal %.2f: %s)\n", mappedRatio, MappedRatioGoal,
                verdict(mappedRatio <= MappedRatioGoal));
    std::printf(
        "synthesizer's first note audible after the window mapped: median %.1f ms (goal %.0f ms: %s), worst "
        "%.1f ms\n",
        readyMedian, ReadyAfterMappedGoalMs, verdict(readyMedian <= ReadyAfterMappedGoalMs), readyWorst);
    std::printf(
        "notes after that: %zu of %d sounded, key to sound median %.2f ms, p99 %.2f ms, worst %.2f ms\n",
        zel.noteMs.size(), notes, quantile(zel.noteMs, 0.5), quantile(zel.noteMs, 0.99),
        quantile(zel.noteMs, 1.0));
    std::printf("memory without JACK's shared memory, an instrument played: %.1f MiB (goal %.0f MiB: %s)\n",
                zel.rssWithoutJackMiB, ResidentGoalMiB, verdict(zel.rssWithoutJackMiB <= ResidentGoalMiB));
    std::printf("mapped times (ms), minimal:");
    for (double v : floor.mappedMs) std::printf(" %.1f", v);
    std::printf("; Zelbrin:");
    for (double v : zel.mappedMs) std::printf(" %.1f", v);
    std::printf("\nfirst note after the map (ms):");
    for (double v : zel.readyAfterMappedMs) std::printf(" %.1f", v);
    std::printf("\n");

    XCloseDisplay(dpy);
    rmdir(runtimeDir.c_str());
    return zel.notesLost == 0 ? 0 : 1;
}
