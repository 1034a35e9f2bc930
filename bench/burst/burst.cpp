// SPDX-License-Identifier: GPL-3.0-or-later
// Bursts of key presses and releases, end to end: XTest key events injected into a
// program's window at rising rates (100 to 10,000 events a second), each one's message
// matched on arrival at a JACK input of ours and timed on JACK's clock. For each rate it
// prints events sent, messages received, lost, median and p99 delay, and the median of
// the burst's first tenth against its last tenth, which shows a delay that grows because
// the program falls behind. Zelbrin and the minimal Qt + RtMidi floor program run one
// after the other in the same run, with the ratios of their delays.
// Needs DISPLAY (Xvfb) and a running JACK server; bench/run_on_servers.sh sets them up.
//   burst <zelbrin> <minimal_keys> [seconds per rate]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "window_bench.h"

namespace {

using namespace bench;

constexpr std::array<int, 5> Rates{100, 300, 1000, 3000, 10000};
constexpr int MinimumEvents = 600;  // so that the slow rates still give a p99
constexpr int WarmUpEvents = 64;    // every key pressed and released once, at 100 a second
constexpr int SettleMs = 1000;      // a message later than this after the last event is lost

// The piano's 32 computer keys from its lowest note (53) up, as X keysym names.
// clang-format off
constexpr std::array<const char*, 32> PianoKeys{
    "q", "2", "w", "3", "e", "4", "r", "z", "s", "x", "d", "c", "v", "g", "b", "h",
    "n", "j", "m", "comma", "l", "period", "semicolon", "slash", "u", "8", "i", "9", "o", "0", "p", "bracketleft"};
// clang-format on

// One event of a burst: key (n / 2) mod 32 of the piano, pressed for even n and released
// for odd n. No key is released and pressed again back to back, which Qt on X11 would
// take for auto-repeat.
struct Sent {
    jack_time_t usecs = 0;
    unsigned char note = 0;
    bool release = false;
};

struct Burst {
    int rate = 0;
    int sent = 0;
    int received = 0;  // messages matched to an event
    int extra = 0;     // note messages that matched none
    double sendSpanMs = 0;
    std::vector<double> delayMs;          // of the matched events, in sending order
    std::vector<int> delayEvent;          // the event number of each delay
    std::size_t droppedByBench = 0;       // arrivals our own queue had no room for
    std::size_t xruns = 0;                // JACK's, from the first event to the last arrival
    std::vector<std::string> lostEvents;  // the first few, to tell where loss comes from
};

struct Program {
    std::string name;
    std::function<unsigned char(int key, KeyCode code)> note;  // the note a key sends
    std::vector<Burst> bursts;
};

void waitUntil(jack_time_t when) {
    for (jack_time_t now = jack_get_time(); now < when; now = jack_get_time()) {
        if (when - now > 400) std::this_thread::sleep_for(std::chrono::microseconds(when - now - 300));
    }
}

// Sends count events at rate events a second, each at a random point of its own slot of
// 1/rate s, so that the sends keep the rate but lock to no phase of the JACK period (at
// 100 a second a slot is 7.5 periods: even spacing would time only two phases). Then
// matches the note messages that arrive to the events in order: each message to the first
// unmatched event of its note and kind within the next 63 events (one cycle of the keys
// less one, so no two candidates look alike).
Burst runBurst(Display* dpy, ArrivalPort& port, const std::vector<KeyCode>& codes,
               const std::vector<unsigned char>& notes, int rate, int count) {
    Burst b;
    b.rate = rate;
    b.sent = count;
    std::vector<Sent> sent(static_cast<std::size_t>(count));
    port.drain();
    const std::size_t droppedBefore = port.dropped(), xrunsBefore = port.xruns();
    const double intervalUs = 1e6 / rate;
    std::mt19937 random(static_cast<unsigned>(rate));
    std::uniform_real_distribution<double> within(0.0, 1.0);
    const jack_time_t start = jack_get_time() + 1000;
    for (int n = 0; n < count; ++n) {
        const std::size_t key = static_cast<std::size_t>(n / 2) % codes.size();
        waitUntil(start + static_cast<jack_time_t>((n + within(random)) * intervalUs));
        Sent& s = sent[static_cast<std::size_t>(n)];
        s.usecs = jack_get_time();
        s.note = notes[key];
        s.release = n % 2 == 1;
        XTestFakeKeyEvent(dpy, codes[key], s.release ? False : True, CurrentTime);
        XFlush(dpy);
    }
    b.sendSpanMs = static_cast<double>(sent.back().usecs - sent.front().usecs) / 1000.0;

    constexpr int Lookahead = 63;
    std::size_t next = 0;
    while (std::optional<Arrival> a = port.next(SettleMs)) {
        if (a->bytes[0] != 0x90) continue;
        const bool release = a->bytes[2] == 0;
        bool matched = false;
        for (std::size_t j = next; j < sent.size() && j < next + Lookahead; ++j) {
            if (sent[j].note != a->bytes[1] || sent[j].release != release) continue;
            b.delayMs.push_back((static_cast<double>(a->usecs) - static_cast<double>(sent[j].usecs)) /
                                1000.0);
            b.delayEvent.push_back(static_cast<int>(j));
            ++b.received;
            next = j + 1;
            matched = true;
            break;
        }
        if (!matched) ++b.extra;
        if (next == sent.size()) break;
    }
    b.droppedByBench = port.dropped() - droppedBefore;
    b.xruns = port.xruns() - xrunsBefore;
    std::vector<bool> matched(sent.size());
    for (int n : b.delayEvent) matched[static_cast<std::size_t>(n)] = true;
    for (std::size_t n = 0; n < sent.size() && b.lostEvents.size() < 6; ++n) {
        if (matched[n]) continue;
        b.lostEvents.push_back("#" + std::to_string(n) + " note " + std::to_string(sent[n].note) +
                               (sent[n].release ? " off" : " on"));
    }
    return b;
}

// The median delay of the matched events among the first (or last) tenth of those sent.
double tenthMedian(const Burst& b, bool last) {
    const int tenth = std::max(1, b.sent / 10);
    std::vector<double> part;
    for (std::size_t i = 0; i < b.delayMs.size(); ++i) {
        const int n = b.delayEvent[i];
        if (last ? n >= b.sent - tenth : n < tenth) part.push_back(b.delayMs[i]);
    }
    return quantile(part, 0.5);
}

int eventsFor(int rate, double seconds) {
    return std::max(MinimumEvents, static_cast<int>(rate * seconds)) & ~1;
}

void measure(Display* dpy, ArrivalPort& port, Program& p, const std::vector<KeyCode>& codes, double seconds) {
    std::vector<unsigned char> notes;
    for (std::size_t k = 0; k < codes.size(); ++k) notes.push_back(p.note(static_cast<int>(k), codes[k]));
    runBurst(dpy, port, codes, notes, 100, WarmUpEvents);
    for (int rate : Rates) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        p.bursts.push_back(runBurst(dpy, port, codes, notes, rate, eventsFor(rate, seconds)));
    }
}

void print(const Program& p, double periodMs) {
    std::printf("%s\n", p.name.c_str());
    std::printf("%8s %7s %9s %8s %6s %6s %10s %9s %9s %12s %11s %-7s %s\n", "rate/s", "sent", "sent/s",
                "received", "lost", "extra", "median ms", "p99 ms", "max ms", "first 1/10", "last 1/10",
                "delay", "xruns");
    for (const Burst& b : p.bursts) {
        const double first = tenthMedian(b, false), last = tenthMedian(b, true);
        const double achieved = b.sendSpanMs > 0 ? (b.sent - 1) * 1000.0 / b.sendSpanMs : 0;
        std::printf("%8d %7d %9.0f %8d %6d %6d %10.3f %9.3f %9.3f %12.3f %11.3f %-7s %zu\n", b.rate, b.sent,
                    achieved, b.received, b.sent - b.received, b.extra, quantile(b.delayMs, 0.5),
                    quantile(b.delayMs, 0.99), quantile(b.delayMs, 1.0), first, last,
                    last > first + periodMs ? "grows" : "steady", b.xruns);
        if (b.droppedByBench > 0)
            std::printf("         (the bench's own queue dropped %zu)\n", b.droppedByBench);
        if (!b.lostEvents.empty()) {
            std::printf("         lost events:");
            for (const std::string& e : b.lostEvents) std::printf(" %s", e.c_str());
            std::printf("%s\n", b.sent - b.received > static_cast<int>(b.lostEvents.size()) ? " ..." : "");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <zelbrin> <minimal_keys> [seconds per rate]\n", argv[0]);
        return 2;
    }
    const std::string zelbrin = argv[1], minimal = argv[2];
    const double seconds = argc > 3 ? std::max(0.1, std::atof(argv[3])) : 2.0;

    Display* dpy = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!dpy || !XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "needs an X display with XTest\n");
        return 1;
    }
    std::vector<KeyCode> codes;
    for (const char* name : PianoKeys) {
        const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(name));
        if (code == 0) {
            std::fprintf(stderr, "the keyboard map has no key for %s\n", name);
            return 1;
        }
        codes.push_back(code);
    }
    ArrivalPort port("zelbrin-burst", 1 << 16);

    char runtimeTemplate[] = "/tmp/zelbrin-burst-XXXXXX";
    const std::string runtimeDir = mkdtemp(runtimeTemplate);

    Program floor{
        "minimal Qt + RtMidi", [](int, KeyCode code) { return static_cast<unsigned char>(code & 0x7F); }, {}};
    Program zel{"Zelbrin", [](int key, KeyCode) { return static_cast<unsigned char>(53 + key); }, {}};
    for (Program* p : {&floor, &zel}) {
        const bool isZelbrin = p == &zel;
        const Launch l = isZelbrin ? launch(dpy, {zelbrin}, ZelbrinTitle, runtimeDir)
                                   : launch(dpy, {minimal, port.portName()}, FloorTitle, runtimeDir);
        if (isZelbrin) {
            if (!chooseZelbrinDevice(dpy, l.window, port)) {
                std::fprintf(stderr, "Zelbrin's device list has no entry for %s\n", port.portName().c_str());
                stop(l.pid);
                return 1;
            }
        } else {
            pointAtMiddle(dpy, l.window);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        measure(dpy, port, *p, codes, seconds);
        stop(l.pid);
    }

    std::printf(
        "JACK period %u frames at %u Hz (%.2f ms); at least %d events or %.1f s per rate, after %d "
        "warm-up events; \"grows\": the last tenth's median over the first's by more than a period\n",
        port.period(), port.rate(), port.periodMs(), MinimumEvents, seconds, WarmUpEvents);
    print(floor, port.periodMs());
    print(zel, port.periodMs());
    std::printf("ratio Zelbrin / floor:\n");
    for (std::size_t i = 0; i < Rates.size(); ++i) {
        const Burst &f = floor.bursts[i], &z = zel.bursts[i];
        const double fm = quantile(f.delayMs, 0.5), fp = quantile(f.delayMs, 0.99);
        std::printf("%8d/s: median %.3f, p99 %.3f, lost %d against %d\n", Rates[i],
                    fm > 0 ? quantile(z.delayMs, 0.5) / fm : 0, fp > 0 ? quantile(z.delayMs, 0.99) / fp : 0,
                    z.sent - z.received, f.sent - f.received);
    }

    XCloseDisplay(dpy);
    rmdir(runtimeDir.c_str());
    return 0;
}
