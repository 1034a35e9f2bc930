// Key-to-MIDI latency, end to end: an XTest key press injected into a program's window,
// the note-on stamped on arrival at a JACK input port of ours, both on JACK's own clock
// (jack_get_time; on Debian 12's jack2 that is CLOCK_MONOTONIC_RAW, so no other clock
// may be mixed in). Runs Zelbrin and the minimal Qt + RtMidi floor program one after
// the other in the same run and prints median, p99 and their ratio, plus the time from
// exec to the window being mapped and the memory without JACK's shared segments (every
// JACK client maps about 105 MB of the server's memory).
// Needs DISPLAY (Xvfb) and a running JACK server; bench/key_latency/run.sh sets them up.
//   key_latency <zelbrin> <minimal_keys> [presses]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* PortName = "in";
constexpr int LaunchRuns = 5;
constexpr int WarmUpPresses = 20;

// Arrivals from the JACK process thread: a single-producer single-consumer ring.
struct Arrival {
    unsigned char bytes[3];
    jack_time_t usecs;
};
constexpr std::size_t RingSize = 4096;
std::array<Arrival, RingSize> ring;
std::atomic<std::size_t> ringHead{0}, ringTail{0};
jack_client_t* client = nullptr;
jack_port_t* port = nullptr;

int process(jack_nframes_t frames, void*) {
    void* buffer = jack_port_get_buffer(port, frames);
    const jack_nframes_t start = jack_last_frame_time(client);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size < 2) continue;
        const std::size_t head = ringHead.load(std::memory_order_relaxed);
        if (head - ringTail.load(std::memory_order_acquire) >= RingSize) continue;
        Arrival& a = ring[head % RingSize];
        a.bytes[0] = event.buffer[0];
        a.bytes[1] = event.buffer[1];
        a.bytes[2] = event.size > 2 ? event.buffer[2] : 0;
        a.usecs = jack_frames_to_time(client, start + event.time);
        ringHead.store(head + 1, std::memory_order_release);
    }
    return 0;
}

std::optional<Arrival> nextArrival(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const std::size_t tail = ringTail.load(std::memory_order_relaxed);
        if (ringHead.load(std::memory_order_acquire) != tail) {
            Arrival a = ring[tail % RingSize];
            ringTail.store(tail + 1, std::memory_order_release);
            return a;
        }
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void drain() {
    while (nextArrival(0)) {
    }
}

// Waits for a message whose first byte is status and, when given, whose velocity is
// zero or not; other messages are skipped.
std::optional<Arrival> waitFor(unsigned char status, int timeoutMs, std::optional<bool> velocityZero = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        std::optional<Arrival> a = nextArrival(static_cast<int>(left.count()) + 1);
        if (!a) return std::nullopt;
        if (a->bytes[0] != status) continue;
        if (velocityZero && (a->bytes[2] == 0) != *velocityZero) continue;
        return a;
    }
    return std::nullopt;
}

double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

std::optional<Window> findWindow(Display* dpy, Window parent, const std::string& title) {
    Window root = 0, parentOut = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, parent, &root, &parentOut, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        char* name = nullptr;
        if (XFetchName(dpy, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
        if (!found) found = findWindow(dpy, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

struct Launch {
    pid_t pid = -1;
    Window window = 0;
    double mappedMs = 0;
};

Launch launch(Display* dpy, const std::vector<std::string>& argv, const std::string& title,
              const std::string& runtimeDir) {
    Launch l;
    const double start = monotonicMs();
    l.pid = fork();
    if (l.pid == 0) {
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    while (monotonicMs() - start < 20000) {
        if (std::optional<Window> w = findWindow(dpy, DefaultRootWindow(dpy), title)) {
            l.window = *w;
            l.mappedMs = monotonicMs() - start;
            return l;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::fprintf(stderr, "no window \"%s\" appeared\n", title.c_str());
    std::exit(1);
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Resident memory in MiB without the mappings of JACK's shared segments.
std::pair<double, double> residentMiB(pid_t pid) {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    bool jack = false;
    double all = 0, withoutJack = 0;
    while (std::getline(smaps, line)) {
        if (line.empty()) continue;
        if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
            line.find(':') > line.find(' ')) {
            jack = line.find("/dev/shm/jack") != std::string::npos;
            continue;
        }
        if (line.rfind("Rss:", 0) == 0) {
            const double kib = std::strtod(line.c_str() + 4, nullptr);
            all += kib;
            if (!jack) withoutJack += kib;
        }
    }
    return {all / 1024, withoutJack / 1024};
}

void moveAndClick(Display* dpy, int x, int y) {
    XTestFakeMotionEvent(dpy, -1, x, y, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
}

void windowOrigin(Display* dpy, Window w, int& x, int& y, unsigned& width, unsigned& height) {
    Window child = 0;
    XWindowAttributes attributes;
    XGetWindowAttributes(dpy, w, &attributes);
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    width = static_cast<unsigned>(attributes.width);
    height = static_cast<unsigned>(attributes.height);
}

struct Figures {
    std::string name;
    std::vector<double> latencyMs;
    std::vector<double> mappedMs;
    double rssMiB = 0, rssWithoutJackMiB = 0;
    int lost = 0;
};

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void measurePresses(Display* dpy, Figures& f, int presses) {
    const KeyCode q = XKeysymToKeycode(dpy, XK_q);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(4000, 12000);  // microseconds between presses
    for (int i = 0; i < WarmUpPresses + presses; ++i) {
        drain();
        const jack_time_t pressed = jack_get_time();
        XTestFakeKeyEvent(dpy, q, True, 0);
        XFlush(dpy);
        std::optional<Arrival> on = waitFor(0x90, 1000, false);
        XTestFakeKeyEvent(dpy, q, False, 0);
        XFlush(dpy);
        std::optional<Arrival> off = waitFor(0x90, 1000, true);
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
    client = jack_client_open("zelbrin-latency", JackNoStartServer, nullptr);
    if (!client) {
        std::fprintf(stderr, "needs a running JACK server\n");
        return 1;
    }
    port = jack_port_register(client, PortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, process, nullptr);
    jack_activate(client);
    const std::string portFullName = jack_port_name(port);
    const jack_nframes_t period = jack_get_buffer_size(client);
    const jack_nframes_t rate = jack_get_sample_rate(client);

    char runtimeTemplate[] = "/tmp/zelbrin-latency-XXXXXX";
    const std::string runtimeDir = mkdtemp(runtimeTemplate);

    // The floor first, then Zelbrin, alternating the launches for the mapped times.
    Figures floor, zel;
    floor.name = "minimal Qt + RtMidi";
    zel.name = "Zelbrin";
    for (int run = 0; run < LaunchRuns; ++run) {
        for (Figures* f : {&floor, &zel}) {
            const bool isZelbrin = f == &zel;
            Launch l = isZelbrin ? launch(dpy, {zelbrin}, "MIDI Zelbrin by Orvad", runtimeDir)
                                 : launch(dpy, {minimal, portFullName}, "Zelbrin latency floor", runtimeDir);
            f->mappedMs.push_back(l.mappedMs);
            if (run + 1 < LaunchRuns) {
                stop(l.pid);
                continue;
            }
            int x = 0, y = 0;
            unsigned width = 0, height = 0;
            windowOrigin(dpy, l.window, x, y, width, height);
            if (isZelbrin) {
                // Choose our port in the device list: the entry whose choice reaches it.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const int clientY = y + static_cast<int>(height) - 376;
                bool chosen = false;
                for (int row = 1; row < 8 && !chosen; ++row) {
                    drain();
                    moveAndClick(dpy, x + 300, clientY + 16 + 1 + 13 * row + 6);
                    chosen = waitFor(0xC0, 1500).has_value();
                }
                if (!chosen) {
                    std::fprintf(stderr, "Zelbrin's device list has no entry for %s\n", portFullName.c_str());
                    stop(l.pid);
                    return 1;
                }
            } else {
                XTestFakeMotionEvent(dpy, -1, x + static_cast<int>(width) / 2, y + static_cast<int>(height) / 2, 0);
                XFlush(dpy);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            measurePresses(dpy, *f, presses);
            std::tie(f->rssMiB, f->rssWithoutJackMiB) = residentMiB(l.pid);
            stop(l.pid);
        }
    }

    std::printf("JACK period %u frames at %u Hz (%.2f ms); %d presses each after %d warm-up presses\n", period,
                rate, 1000.0 * period / rate, presses, WarmUpPresses);
    std::printf("%-22s %9s %9s %6s %14s %12s %14s\n", "program", "median ms", "p99 ms", "lost",
                "mapped ms (med)", "RSS MiB", "RSS-JACK MiB");
    for (const Figures* f : {&floor, &zel}) {
        std::printf("%-22s %9.3f %9.3f %6d %15.1f %12.1f %14.1f\n", f->name.c_str(), quantile(f->latencyMs, 0.5),
                    quantile(f->latencyMs, 0.99), f->lost, quantile(f->mappedMs, 0.5), f->rssMiB,
                    f->rssWithoutJackMiB);
    }
    const double floorMedian = quantile(floor.latencyMs, 0.5), floorMapped = quantile(floor.mappedMs, 0.5);
    std::printf("ratio Zelbrin / floor: median %.3f, p99 %.3f, mapped %.3f\n",
                floorMedian > 0 ? quantile(zel.latencyMs, 0.5) / floorMedian : 0,
                quantile(floor.latencyMs, 0.99) > 0 ? quantile(zel.latencyMs, 0.99) / quantile(floor.latencyMs, 0.99) : 0,
                floorMapped > 0 ? quantile(zel.mappedMs, 0.5) / floorMapped : 0);
    std::printf("Zelbrin p99 against one period + 0.3 ms (%.3f ms): %s\n", 1000.0 * period / rate + 0.3,
                quantile(zel.latencyMs, 0.99) <= 1000.0 * period / rate + 0.3 ? "within" : "over");
    std::printf("mapped times (ms), floor:");
    for (double m : floor.mappedMs) std::printf(" %.1f", m);
    std::printf("; Zelbrin:");
    for (double m : zel.mappedMs) std::printf(" %.1f", m);
    std::printf("\n");

    jack_client_close(client);
    XCloseDisplay(dpy);
    rmdir(runtimeDir.c_str());
    return 0;
}
