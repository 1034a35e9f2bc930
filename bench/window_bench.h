// SPDX-License-Identifier: GPL-3.0-or-later
// What the benches that drive a real window share: a JACK MIDI input of the bench's own
// whose arrivals are stamped on JACK's clock, launching a program and finding its window
// under X, XTest pointer moves and clicks, choosing that input in Zelbrin's device list,
// a sender of note messages at a steady rate, what /proc tells of a process's time and
// memory, and quantiles. It injects no keys: each bench paces its own.
#pragma once

#include <X11/Xlib.h>
#include <jack/jack.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline constexpr const char* ZelbrinTitle = "MIDI Zelbrin by Orvad";
inline constexpr const char* FloorTitle = "Zelbrin latency floor";

struct Arrival {
    unsigned char bytes[3];  // a two-byte message has 0 as its third
    jack_time_t usecs;       // when the cycle that brought it woke our process callback
};

// A JACK client with one MIDI input port. Its process thread stamps each message of two or
// more bytes with jack_get_time() as the callback starts, the moment a peer can first act
// on it, and queues it for one reader thread; what finds the queue full is counted as
// dropped, not queued. jack_get_time's clock is CLOCK_MONOTONIC_RAW on Debian 12's jack2,
// so no other clock may be compared with it. The time of the message's frame is no good
// as a stamp: on the dummy driver jack_frames_to_time strays from the callback's real
// start by up to milliseconds, either way, while its estimate settles after a late cycle.
class ArrivalPort {
public:
    // Exits the program with a message when no JACK server runs.
    ArrivalPort(const char* clientName, std::size_t capacity);
    ~ArrivalPort();
    ArrivalPort(const ArrivalPort&) = delete;
    ArrivalPort& operator=(const ArrivalPort&) = delete;

    const std::string& portName() const { return portName_; }
    jack_nframes_t period() const;
    jack_nframes_t rate() const;
    double periodMs() const { return 1000.0 * period() / rate(); }

    // The oldest queued arrival, waiting up to timeoutMs for one.
    std::optional<Arrival> next(int timeoutMs);
    void drain();
    // The next arrival whose first byte is status and, when asked, whose third byte is
    // zero or not; arrivals before it are consumed and skipped.
    std::optional<Arrival> waitFor(unsigned char status, int timeoutMs,
                                   std::optional<bool> velocityZero = {});
    std::size_t dropped() const { return dropped_.load(); }
    // The server's xruns since the port opened: cycles in which some client did not run
    // in time. A message in a cycle our callback misses is gone, so loss that comes with
    // xruns is the machine's scheduling, not the sender's.
    std::size_t xruns() const { return xruns_.load(); }

private:
    static int process(jack_nframes_t frames, void* arg);
    static int xrun(void* arg);

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::string portName_;
    std::vector<Arrival> ring_;
    std::atomic<std::size_t> head_{0}, tail_{0}, dropped_{0}, xruns_{0};
};

// A JACK client of ours with one MIDI output that writes note-ons and their note-offs on
// the piano's 32 keys, evenly at the rate asked (0: nothing), each at its own frame.
// Exits the program with a message when no JACK server runs.
class RateSender {
public:
    explicit RateSender(const char* name);
    ~RateSender();
    RateSender(const RateSender&) = delete;
    RateSender& operator=(const RateSender&) = delete;

    jack_client_t* client() const { return client_; }
    std::string portName() const;
    // From the next cycle on; a new rate starts its events from that cycle.
    void setRate(double eventsPerSecond);
    std::size_t sent() const { return sent_.load(); }

private:
    static int process(jack_nframes_t frames, void* arg);

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::atomic<double> framesApart_{0};
    double apart_ = 0;  // the process thread's own
    std::atomic<std::size_t> sent_{0};
    jack_nframes_t origin_ = 0;
    std::size_t n_ = 0;
};

double monotonicMs();

// The whole text of a file; empty when it cannot be read.
std::string readAll(const std::filesystem::path& file);
// utime + stime in clock ticks from the text of a /proc stat file.
unsigned long long statTicks(const std::string& stat);

struct Launch {
    pid_t pid = -1;
    Window window = 0;
    double startedMs = 0;  // monotonicMs() just before the fork
    double mappedMs = 0;   // from fork to the window titled as asked being viewable
};

// Starts argv[0] with its output to /dev/null and waits for its viewable window titled
// title; exits the program when none appears within 20 s.
Launch launch(Display* dpy, const std::vector<std::string>& argv, const std::string& title,
              const std::string& runtimeDir);
// SIGTERM, then SIGKILL after 5 s; reaps the child.
void stop(pid_t pid);

// Resident memory in MiB: all of it, and without the mappings of JACK's shared segments
// (every JACK client maps about 105 MB of the server's memory).
std::pair<double, double> residentMiB(pid_t pid);

struct Geometry {
    int x = 0, y = 0;  // on the root window
    unsigned width = 0, height = 0;
};
Geometry geometry(Display* dpy, Window w);

void moveAndClick(Display* dpy, int x, int y);
// Puts the pointer in the middle of the window; with no window manager under Xvfb the
// keyboard focus follows it.
void pointAtMiddle(Display* dpy, Window w);

// Clicks the entries of Zelbrin's device list from the top until one of them sends its
// program change to port; false when none does.
bool chooseZelbrinDevice(Display* dpy, Window w, ArrivalPort& port);

// The value at fraction q (0..1) of the sorted values, the nearest rank; 0 for none.
double quantile(std::vector<double> values, double q);

}  // namespace bench
