// SPDX-License-Identifier: GPL-3.0-or-later
// The parts the window benches share: the JACK arrival port and the rate sender, program
// launch and window search, what /proc tells, XTest pointer helpers and quantiles.
#include "window_bench.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {

// Everything the callbacks touch, the ring above all, is set up before jack_activate. A failure
// ends the program, so callers never hold a port that does not work.
ArrivalPort::ArrivalPort(const char* clientName, std::size_t capacity) : ring_(capacity) {
    client_ = jack_client_open(clientName, JackNoStartServer, nullptr);
    if (!client_) {
        std::fprintf(stderr, "needs a running JACK server\n");
        std::exit(1);
    }
    port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!port_ || jack_set_process_callback(client_, &ArrivalPort::process, this) != 0 ||
        jack_set_xrun_callback(client_, &ArrivalPort::xrun, this) != 0 || jack_activate(client_) != 0) {
        std::fprintf(stderr, "could not activate a JACK MIDI input\n");
        std::exit(1);
    }
    portName_ = jack_port_name(port_);
}

// Closing the client stops the callbacks while the ring and counters they use still exist.
ArrivalPort::~ArrivalPort() {
    jack_client_close(client_);
}

jack_nframes_t ArrivalPort::period() const {
    return jack_get_buffer_size(client_);
}

jack_nframes_t ArrivalPort::rate() const {
    return jack_get_sample_rate(client_);
}

// The producing side of a ring with one writer and one reader: only this callback advances head_,
// and only next() advances tail_. It takes no lock, so a slow reader cannot hold up JACK's thread.
int ArrivalPort::process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<ArrivalPort*>(arg);
    // Read once on entry, so all events of a cycle carry the same time, whatever their offset
    // inside it.
    const jack_time_t woke = jack_get_time();
    void* buffer = jack_port_get_buffer(self->port_, frames);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    const std::size_t capacity = self->ring_.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        // Messages of one byte, such as clock, are passed over; longer ones keep their first three
        // bytes.
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size < 2) continue;
        const std::size_t head = self->head_.load(std::memory_order_relaxed);
        // head_ and tail_ only grow, and their difference is the number of unread entries. With a
        // capacity of 4, head 6 and tail 2 mean full, so the new event is counted as dropped; with
        // tail 3 it goes into slot 6 % 4 = 2.
        if (head - self->tail_.load(std::memory_order_acquire) >= capacity) {
            self->dropped_.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        Arrival& a = self->ring_[head % capacity];
        a.bytes[0] = event.buffer[0];
        a.bytes[1] = event.buffer[1];
        a.bytes[2] = event.size > 2 ? event.buffer[2] : 0;
        a.usecs = woke;
        // The release store comes after the slot is filled, so a reader that sees the new head
        // also sees the whole entry.
        self->head_.store(head + 1, std::memory_order_release);
    }
    return 0;
}

int ArrivalPort::xrun(void* arg) {
    static_cast<ArrivalPort*>(arg)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// Polls every 50 microseconds until something arrives or the time is up. The polling does not blur
// Arrival::usecs, which the callback has already set.
std::optional<Arrival> ArrivalPort::next(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (head_.load(std::memory_order_acquire) != tail) {
            Arrival a = ring_[tail % ring_.size()];
            // Given back only after the copy, since the callback may overwrite the slot from here
            // on.
            tail_.store(tail + 1, std::memory_order_release);
            return a;
        }
        // Checked after the ring, so a timeout of 0 still returns an entry that is already
        // waiting; drain() depends on this.
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void ArrivalPort::drain() {
    while (next(0)) {
    }
}

// Arrivals that do not match are consumed and lost. The status is compared as a whole byte, so
// 0x90 matches the first channel only. velocityZero set to true wants a third byte of 0, false
// wants any other value, and unset accepts both.
std::optional<Arrival> ArrivalPort::waitFor(unsigned char status, int timeoutMs,
                                            std::optional<bool> velocityZero) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        // The cast rounds down, so 0.4 ms left becomes 0; adding 1 still gives next() a real wait.
        std::optional<Arrival> a = next(static_cast<int>(left.count()) + 1);
        if (!a) return std::nullopt;
        if (a->bytes[0] != status) continue;
        if (velocityZero && (a->bytes[2] == 0) != *velocityZero) continue;
        return a;
    }
    return std::nullopt;
}

RateSender::RateSender(const char* name) {
    client_ = jack_client_open(name, JackNoStartServer, nullptr);
    if (client_ == nullptr) {
        std::fprintf(stderr, "needs a running JACK server\n");
        std::exit(1);
    }
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (port_ == nullptr || jack_set_process_callback(client_, &RateSender::process, this) != 0 ||
        jack_activate(client_) != 0) {
        std::fprintf(stderr, "could not activate a JACK MIDI output\n");
        std::exit(1);
    }
}

RateSender::~RateSender() {
    jack_client_close(client_);
}

std::string RateSender::portName() const {
    return jack_port_name(port_);
}

// Stores the spacing in frames, which process picks up at its next cycle: 1000 events per second
// at 48000 Hz are 48 frames apart. Zero or less stops the sending.
void RateSender::setRate(double eventsPerSecond) {
    framesApart_.store(eventsPerSecond > 0 ? jack_get_sample_rate(client_) / eventsPerSecond : 0);
}

int RateSender::process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<RateSender*>(arg);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    // An output buffer must be cleared in every cycle before events are written, including cycles
    // that send nothing.
    jack_midi_clear_buffer(buffer);
    // Loaded once, so a rate set in the middle of a cycle cannot mix two spacings.
    const double apart = self->framesApart_.load();
    const jack_nframes_t cycleStart = jack_last_frame_time(self->client_);
    // A new rate starts its events from this cycle.
    if (apart != self->apart_) {
        self->apart_ = apart;
        self->origin_ = cycleStart;
        self->n_ = 0;
    }
    if (apart <= 0) return 0;
    while (true) {
        // Counted from the origin instead of adding up rounded steps, so fractions do not drift:
        // at 44.1 frames apart, event 10 falls on frame 441.
        const auto frame = self->origin_ + static_cast<jack_nframes_t>(static_cast<double>(self->n_) * apart);
        // Unsigned difference: the frame time wraps around. An event of a cycle that
        // came late goes at this one's start.
        jack_nframes_t ahead = frame - cycleStart;
        // With a cycle start of 1000, an event due at 990 gives 4294967286, which is past the
        // half-way mark and so counts as late.
        if (ahead >= 0x80000000u) ahead = 0;
        // This event belongs to a later cycle; n_ is not advanced, so that cycle continues with
        // it.
        if (ahead >= frames) break;
        const std::size_t pair = self->n_ / 2;
        // Even events are note ons and the odd one after each releases the same note. Notes run
        // from 53 to 84 and velocities from 1 to 127, so a note on never carries the 0 that would
        // make it a release.
        const unsigned char bytes[3] = {0x90, static_cast<unsigned char>(53 + pair % 32),
                                        static_cast<unsigned char>(self->n_ % 2 == 0 ? 1 + pair % 127 : 0)};
        if (jack_midi_event_write(buffer, ahead, bytes, 3) == 0) self->sent_.fetch_add(1);
        ++self->n_;
    }
    return 0;
}

double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

namespace {

// Searches depth first, because a window manager may put a program's window inside a frame of its
// own. Windows that are not viewable are skipped with everything below them, and the title must
// match exactly.
std::optional<Window> findWindow(Display* dpy, Window parent, const std::string& title) {
    Window root = 0, parentOut = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, parent, &root, &parentOut, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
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

}  // namespace

// Returns once the window is viewable, with mappedMs measured from before the fork. The search
// repeats every 500 microseconds for up to 20 seconds; after that the child is stopped and the
// bench exits.
Launch launch(Display* dpy, const std::vector<std::string>& argv, const std::string& title,
              const std::string& runtimeDir) {
    Launch l;
    const double start = monotonicMs();
    l.startedMs = start;
    l.pid = fork();
    if (l.pid == 0) {
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // execv does not search PATH, so argv[0] has to be a path to the program.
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
    stop(l.pid);
    std::exit(1);
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fields 14 and 15, counted after the command's parentheses (the command may hold spaces
// and parentheses itself).
unsigned long long statTicks(const std::string& stat) {
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // The first word after the parenthesis is field 3, the state, so counting starts there. The
    // sum is in clock ticks.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return utime + stime;
}

// Asks with SIGTERM and waits up to 5 seconds (500 times 10 ms) before SIGKILL. Either way the
// child is reaped.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Returns the total resident size and the same without JACK's shared memory, both in MiB. Every
// Rss line belongs to the mapping whose header came last, so the jack flag holds until the next
// header.
std::pair<double, double> residentMiB(pid_t pid) {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    bool jack = false;
    double all = 0, withoutJack = 0;
    while (std::getline(smaps, line)) {
        if (line.empty()) continue;
        // A header starts with a hex address range, and its first colon, in the device number,
        // follows a space. A line such as "Anonymous:" also starts with a hex digit but has no
        // dash.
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

Geometry geometry(Display* dpy, Window w) {
    Geometry g;
    Window child = 0;
    XWindowAttributes attributes;
    XGetWindowAttributes(dpy, w, &attributes);
    // The attributes give a position relative to the parent, which may be a frame, so the origin
    // is translated to the root window that the XTest helpers use.
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &g.x, &g.y, &child);
    g.width = static_cast<unsigned>(attributes.width);
    g.height = static_cast<unsigned>(attributes.height);
    return g;
}

void moveAndClick(Display* dpy, int x, int y) {
    XTestFakeMotionEvent(dpy, -1, x, y, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    // Xlib buffers requests, so without the flush the click could wait until some later call.
    XFlush(dpy);
}

void pointAtMiddle(Display* dpy, Window w) {
    const Geometry g = geometry(dpy, w);
    XTestFakeMotionEvent(dpy, -1, g.x + static_cast<int>(g.width) / 2, g.y + static_cast<int>(g.height) / 2,
                         0);
    XFlush(dpy);
}

// Clicks down the list from its second row until a program change arrives at port, which shows
// that the chosen device leads there. Returns false after seven rows, each given 1.5 seconds.
bool chooseZelbrinDevice(Display* dpy, Window w, ArrivalPort& port) {
    // The client area is the window's bottom 376 pixels, below the menu bar; the list's
    // top edge is 16 pixels down it, then a 1-pixel border and rows 13 pixels high.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Geometry g = geometry(dpy, w);
    const int clientY = g.y + static_cast<int>(g.height) - 376;
    for (int row = 1; row < 8; ++row) {
        // Emptied before each click, so a program change left from earlier is not taken for this
        // row's answer.
        port.drain();
        // The last 6 aims at the middle of a 13-pixel row. With the window at y 100 and 400 high,
        // the client area starts at 124 and row 1 is clicked at 160.
        moveAndClick(dpy, g.x + 300, clientY + 16 + 1 + 13 * row + 6);
        if (port.waitFor(0xC0, 1500)) return true;
    }
    return false;
}

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Picks the nearest rank without interpolating: for 100 values and q 0.99, 98.01 + 0.5 is cut
    // to index 98. The min keeps the index inside the vector.
    const std::size_t i = std::min(
        values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5));
    return values[i];
}

}  // namespace bench
