// SPDX-License-Identifier: GPL-3.0-or-later
// Key-to-MIDI latency, end to end: an XTest key press injected into a program's window,
// the note-on stamped when the JACK cycle that brings it wakes an input port of ours, both
// on JACK's own clock (jack_get_time). Runs Zelbrin and the minimal Qt + RtMidi floor program one after
// the other in the same run and prints median, p99 and their ratio, plus the time from
// exec to the window being mapped and the memory without JACK's shared segments (every
// JACK client maps about 105 MB of the server's memory).
// Needs DISPLAY (Xvfb) and a running JACK server; bench/run_on_servers.sh sets them up.
//   key_latency <zelbrin> <minimal_keys> [presses]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "window_bench.h"

namespace {

using namespace bench;

constexpr int LaunchRuns = 5;
constexpr int WarmUpPresses = 20;

struct Figures {
    std::string name;
    std::vector<double> latencyMs;
    std::vector<double> mappedMs;
    double rssMiB = 0, rssWithoutJackMiB = 0;
    int lost = 0;
};

void measurePresses(Display* dpy, ArrivalPort& port, Figures& f, int presses) {
    const KeyCode q = XKeysymToKeycode(dpy, XK_q);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(4000, 12000);  // microseconds between presses
    for (int i = 0; i < WarmUpPresses + presses; ++i) {
        port.drain();
        const jack_time_t pressed = jack_get_time();
        XTestFakeKeyEvent(dpy, q, True, 0);
        XFlush(dpy);
        std::optional<Arrival> on = port.waitFor(0x90, 1000, false);
        XTestFakeKeyEvent(dpy, q, False, 0);
        XFlush(dpy);
        std::optional<Arrival> off = port.waitFor(0x90, 1000, true);
        if (i >= WarmUpPresses) {
            if (on && on->usecs >= pressed) {
                f.latencyMs.push_back(static_cast<double>(on->usecs - pressed) / 1000.0);
            } else {
                ++f.lost;
            }
        }
        (void)off;
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <zelbrin> <minimal_keys> [presses]\n", argv[0]);
        return 2;
    }
    const std::string zelbrin = argv[1], minimal = argv[2];
    const int presses = argc > 3 ? std::max(1, std::atoi(argv[3])) : 600;

    Display* dpy = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!dpy || !XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "needs an X display with XTest\n");
        return 1;
    }
    ArrivalPort port("zelbrin-latency", 4096);
    const std::string portFullName = port.portName();
    const jack_nframes_t period = port.period();
    const jack_nframes_t rate = port.rate();

    // The runtime folder on a tmpfs, as a desktop session's (/run/user/<uid>) is: the
    // program syncs its lock file there, which on a disk waits for the disk.
    char runtimeTemplate[] = "/dev/shm/zelbrin-latency-XXXXXX";
    const std::string runtimeDir = mkdtemp(runtimeTemplate);

    // The floor first, then Zelbrin, alternating the launches for the mapped times.
    Figures floor, zel;
    floor.name = "minimal Qt + RtMidi";
    zel.name = "Zelbrin";
    for (int run = 0; run < LaunchRuns; ++run) {
        for (Figures* f : {&floor, &zel}) {
            const bool isZelbrin = f == &zel;
            Launch l = isZelbrin ? launch(dpy, {zelbrin}, ZelbrinTitle, runtimeDir)
                                 : launch(dpy, {minimal, portFullName}, FloorTitle, runtimeDir);
            f->mappedMs.push_back(l.mappedMs);
            if (run + 1 < LaunchRuns) {
                stop(l.pid);
                continue;
            }
            if (isZelbrin) {
                if (!chooseZelbrinDevice(dpy, l.window, port)) {
                    std::fprintf(stderr, "Zelbrin's device list has no entry for %s\n", portFullName.c_str());
                    stop(l.pid);
                    return 1;
                }
            } else {
                pointAtMiddle(dpy, l.window);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            measurePresses(dpy, port, *f, presses);
            std::tie(f->rssMiB, f->rssWithoutJackMiB) = residentMiB(l.pid);
            stop(l.pid);
        }
    }

    std::printf("JACK period %u frames at %u Hz (%.2f ms); %d presses each after %d warm-up presses\n",
                period, rate, 1000.0 * period / rate, presses, WarmUpPresses);
    std::printf("%-22s %9s %9s %6s %14s %12s %14s\n", "program", "median ms", "p99 ms", "lost",
                "mapped ms (med)", "RSS MiB", "RSS-JACK MiB");
    for (const Figures* f : {&floor, &zel}) {
        std::printf("%-22s %9.3f %9.3f %6d %15.1f %12.1f %14.1f\n", f->name.c_str(),
                    quantile(f->latencyMs, 0.5), quantile(f->latencyMs, 0.99), f->lost,
                    quantile(f->mappedMs, 0.5), f->rssMiB, f->rssWithoutJackMiB);
    }
    const double floorMedian = quantile(floor.latencyMs, 0.5), floorMapped = quantile(floor.mappedMs, 0.5);
    std::printf("ratio Zelbrin / floor: median %.3f, p99 %.3f, mapped %.3f\n",
                floorMedian > 0 ? quantile(zel.latencyMs, 0.5) / floorMedian : 0,
                quantile(floor.latencyMs, 0.99) > 0
                    ? quantile(zel.latencyMs, 0.99) / quantile(floor.latencyMs, 0.99)
                    : 0,
                floorMapped > 0 ? quantile(zel.mappedMs, 0.5) / floorMapped : 0);
    std::printf("Zelbrin p99 against one period + 0.3 ms (%.3f ms): %s\n", 1000.0 * period / rate + 0.3,
                quantile(zel.latencyMs, 0.99) <= 1000.0 * period / rate + 0.3 ? "within" : "over");
    std::printf("JACK xruns during the run: %zu\n", port.xruns());
    std::printf("mapped times (ms), floor:");
    for (double m : floor.mappedMs) std::printf(" %.1f", m);
    std::printf("; Zelbrin:");
    for (double m : zel.mappedMs) std::printf(" %.1f", m);
    std::printf("\n");

    XCloseDisplay(dpy);
    rmdir(runtimeDir.c_str());
    return 0;
}
