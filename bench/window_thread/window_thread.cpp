// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's thread of Zelbrin spends on what reaches it from outside, with a JACK
// port chosen and the window mapped under Xvfb: note messages arriving at its MIDI input
// at 1,000 and 10,000 events a second (the CPU of the whole program and of its window's
// thread, in % of one core, and what came out of the pass-through), and 500 ports
// registered and then unregistered by another client, MIDI ones and then audio ones (the
// window's thread's time, in ms, beyond what it spent idle over as long). Each program
// given is measured in turn, the rounds alternating, and printed side by side, the first
// as the reference of the ratios.
// Needs DISPLAY (Xvfb) and a running JACK server; bench/run_on_servers.sh sets them up.
//   window_thread <rounds> <zelbrin> [<another zelbrin>...]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <jack/jack.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "window_bench.h"

namespace {

using namespace bench;
using namespace std::chrono_literals;

constexpr int SettleMs = 1500;
constexpr int MeasureMs = 5000;
constexpr int PortCount = 500;
const std::array<int, 3> Rates{0, 1000, 10000};

// The time on CPU of one thread, in ms, from the scheduler's own count (nanoseconds).
double threadCpuMs(pid_t pid, pid_t tid) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid);
    return static_cast<double>(std::strtoull(readAll(task + "/schedstat").c_str(), nullptr, 10)) / 1e6;
}

// The time on CPU of all threads of the process, in ms: the process's own count, which
// keeps that of the threads that ended.
double processCpuMs(pid_t pid) {
    const double ticks = static_cast<double>(statTicks(readAll("/proc/" + std::to_string(pid) + "/stat")));
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Registers and unregisters ports on a client of its own, active, so that every other
// client is told of each.
class PortMaker {
public:
    PortMaker() {
        client_ = jack_client_open("many-ports", JackNoStartServer, nullptr);
        if (client_ == nullptr || jack_activate(client_) != 0) {
            std::fprintf(stderr, "could not open the client that registers ports\n");
            std::exit(1);
        }
    }
    ~PortMaker() { jack_client_close(client_); }
    PortMaker(const PortMaker&) = delete;
    PortMaker& operator=(const PortMaker&) = delete;

    void registerPorts(const char* type, int count) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "p" + std::to_string(i);
            if (jack_port_t* port = jack_port_register(client_, name.c_str(), type, JackPortIsInput, 0))
                ports_.push_back(port);
        }
    }
    void unregisterPorts() {
        for (jack_port_t* port : ports_) jack_port_unregister(client_, port);
        ports_.clear();
    }

private:
    jack_client_t* client_ = nullptr;
    std::vector<jack_port_t*> ports_;
};

struct InputFigures {
    double processPercent = 0;
    double windowPercent = 0;
    std::size_t sent = 0;
    std::size_t through = 0;
};

struct Figures {
    std::map<int, std::vector<InputFigures>> input;            // by rate
    std::map<std::string, std::vector<double>> portsWindowMs;  // by kind, beyond idle
};

InputFigures measureInput(pid_t pid, RateSender& sender, ArrivalPort& through, int rate) {
    sender.setRate(rate);
    std::this_thread::sleep_for(std::chrono::milliseconds(SettleMs));
    through.drain();
    const std::size_t sentBefore = sender.sent();
    const double processBefore = processCpuMs(pid);
    const double windowBefore = threadCpuMs(pid, pid);
    const double startedMs = monotonicMs();
    std::size_t arrived = 0;
    while (monotonicMs() - startedMs < MeasureMs) {
        while (through.next(0)) ++arrived;
        std::this_thread::sleep_for(10ms);
    }
    const double tookMs = monotonicMs() - startedMs;
    InputFigures f;
    f.processPercent = 100.0 * (processCpuMs(pid) - processBefore) / tookMs;
    f.windowPercent = 100.0 * (threadCpuMs(pid, pid) - windowBefore) / tookMs;
    f.sent = sender.sent() - sentBefore;
    sender.setRate(0);
    std::this_thread::sleep_for(200ms);
    while (through.next(0)) ++arrived;
    f.through = arrived;
    return f;
}

// The window thread's time over registering (or unregistering) and the two seconds after,
// less what it spent over as long sitting idle just before.
double measurePorts(pid_t pid, PortMaker& maker, const char* type) {
    const auto windowTime = [&](auto&& during) {
        const double before = threadCpuMs(pid, pid);
        const double startedMs = monotonicMs();
        during();
        const double left = 2000 - (monotonicMs() - startedMs);
        if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(left)));
        std::this_thread::sleep_for(2s);
        return std::pair{threadCpuMs(pid, pid) - before, monotonicMs() - startedMs};
    };
    const auto [busyMs, busyFor] = windowTime([&] {
        maker.registerPorts(type, PortCount);
        std::this_thread::sleep_for(2s);
        maker.unregisterPorts();
    });
    const auto [idleMs, idleFor] = windowTime([] { std::this_thread::sleep_for(2s); });
    return busyMs - idleMs * busyFor / idleFor;
}

void runOnce(Display* dpy, const std::string& zelbrin, Figures* figures) {
    ArrivalPort through("load-out", 1 << 18);
    RateSender sender("load-in");
    char runtimeTemplate[] = "/tmp/zelbrin-window-thread-XXXXXX";
    const std::string runtimeDir = mkdtemp(runtimeTemplate);
    const Launch l = launch(dpy, {zelbrin}, ZelbrinTitle, runtimeDir);
    if (!chooseZelbrinDevice(dpy, l.window, through)) {
        std::fprintf(stderr, "Zelbrin's device list has no entry for %s\n", through.portName().c_str());
        stop(l.pid);
        std::exit(1);
    }
    std::string input;
    for (int tries = 0; tries < 500 && input.empty(); ++tries) {
        if (const char** ports = jack_get_ports(sender.client(), "^Zelbrin(-[0-9]+)?:in$",
                                                JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
            input = ports[0];
            jack_free(static_cast<void*>(ports));
        } else {
            std::this_thread::sleep_for(10ms);
        }
    }
    if (input.empty() || jack_connect(sender.client(), sender.portName().c_str(), input.c_str()) != 0) {
        std::fprintf(stderr, "could not connect the sender to Zelbrin's input\n");
        stop(l.pid);
        std::exit(1);
    }
    // The pointer away from the window: no hover repaints the keys.
    XTestFakeMotionEvent(dpy, -1, 0, 0, 0);
    XFlush(dpy);
    for (int rate : Rates) figures->input[rate].push_back(measureInput(l.pid, sender, through, rate));
    {
        PortMaker maker;
        std::this_thread::sleep_for(1s);
        figures->portsWindowMs["MIDI"].push_back(measurePorts(l.pid, maker, JACK_DEFAULT_MIDI_TYPE));
        figures->portsWindowMs["audio"].push_back(measurePorts(l.pid, maker, JACK_DEFAULT_AUDIO_TYPE));
    }
    stop(l.pid);
    rmdir(runtimeDir.c_str());
}

double median(std::vector<double> values) {
    return quantile(std::move(values), 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <rounds> <zelbrin> [<another zelbrin>...]\n", argv[0]);
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    const std::vector<std::string> programs(argv + 2, argv + argc);
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "needs an X display\n");
        return 1;
    }
    std::vector<Figures> figures(programs.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t p = 0; p < programs.size(); ++p) runOnce(dpy, programs[p], &figures[p]);
    }
    XCloseDisplay(dpy);

    std::printf("Medians of %d rounds, the programs alternating; ratios against the first program:\n",
                rounds);
    for (std::size_t p = 0; p < programs.size(); ++p) std::printf("  [%zu] %s\n", p, programs[p].c_str());
    std::printf("\nMIDI input, a JACK port chosen: CPU in %% of one core (program / window's thread)\n");
    std::printf("%-14s", "events/s");
    for (std::size_t p = 0; p < programs.size(); ++p)
        std::printf("  %-26s", ("[" + std::to_string(p) + "]").c_str());
    std::printf("\n");
    for (int rate : Rates) {
        std::printf("%-14d", rate);
        const double reference = median([&] {
            std::vector<double> v;
            for (const InputFigures& f : figures[0].input[rate]) v.push_back(f.processPercent);
            return v;
        }());
        for (const Figures& f : figures) {
            std::vector<double> process, window;
            std::size_t sent = 0, through = 0;
            for (const InputFigures& i : f.input.at(rate)) {
                process.push_back(i.processPercent);
                window.push_back(i.windowPercent);
                sent += i.sent;
                through += i.through;
            }
            char cell[64];
            std::snprintf(cell, sizeof cell, "%5.2f / %5.2f (x%.2f) %s", median(process), median(window),
                          reference > 0 ? median(process) / reference : 0.0, through >= sent ? "" : "lost");
            std::printf("  %-26s", cell);
        }
        std::printf("\n");
    }
    std::printf("\n%d ports registered, then unregistered, by another client: the window thread's ms\n",
                PortCount);
    for (const char* kind : {"MIDI", "audio"}) {
        std::printf("%-14s", kind);
        const double reference = median(figures[0].portsWindowMs[kind]);
        for (Figures& f : figures) {
            const double ms = median(f.portsWindowMs[kind]);
            char cell[64];
            std::snprintf(cell, sizeof cell, "%7.1f ms (x%.2f)", ms, reference > 0 ? ms / reference : 0.0);
            std::printf("  %-26s", cell);
        }
        std::printf("\n");
    }
    return 0;
}
