// SPDX-License-Identifier: GPL-3.0-or-later
// A port-less JACK client that watches one server's life: it tells whether a server
// runs (never starting one), notices when the server shuts down, which the MIDI ports
// opened through RtMidi cannot report themselves, and counts the changes to the
// server's graph of ports and connections, telling a listener of them if it has one.
// It sends and receives nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "backends/system/common/bounded_call.h"
#include "backends/system/jack/jack_client_losses.h"

typedef struct _jack_client jack_client_t;

namespace zelbrin::midi {

class JackMonitor {
public:
    // The longest a call that waits on the server (opening or closing a client, a port
    // or a connection) is waited for before it is given up: with what comes around it,
    // within a second.
    static constexpr std::chrono::milliseconds CallBound{900};

    // Told of the server's changes on libjack's notification thread, where it must
    // return at once and call nothing that waits on the server. It may be told after
    // the monitor has gone, while a close given up on is still under way.
    class Listener {
    public:
        virtual ~Listener() = default;
        // A MIDI input port (what midiInputPorts lists) was registered, unregistered or
        // renamed, or a port that cannot be told apart from one; other ports' changes (audio
        // ports, MIDI outputs) are only counted in graphVersion.
        virtual void portsChanged() = 0;
        // The ports of these full names were connected (true) or disconnected.
        virtual void connectionChanged(const std::string& one, const std::string& other, bool connected) = 0;
        // The server shut down or dropped this client.
        virtual void serverGone() = 0;
    };

    // Starts connecting to the server libjack would use (JACK_DEFAULT_SERVER or
    // "default") on a thread of its own; the result is null when no server runs.
    // listener, when given, is told of the server's changes from the connection on.
    static BoundedCall<std::shared_ptr<JackMonitor>> startConnect(
        std::string clientName, std::shared_ptr<Listener> listener = nullptr);
    // Connects as startConnect does and waits for it until deadline. Null, quickly and
    // without a word on stderr, when no server runs, and at deadline when the server
    // does not answer.
    static std::shared_ptr<JackMonitor> connect(const std::string& clientName,
                                                SteadyClock::time_point deadline = SteadyClock::now() +
                                                                                   CallBound);

    // Closes the client (see the definition), giving up after CallBound or at the
    // deadline given to closeBy, whichever comes first.
    ~JackMonitor();
    JackMonitor(const JackMonitor&) = delete;
    JackMonitor& operator=(const JackMonitor&) = delete;

    // The latest the destructor waits for the client's close, wherever it runs.
    void closeBy(SteadyClock::time_point deadline);

    // True once the server has shut down or dropped this client, or once any JACK client
    // of this process was told so since this one was opened (libjack then frees this
    // one at the process's next open); never false again.
    bool serverGone() const;

    // Grows with every port registered, unregistered or renamed and every connection
    // made or broken at the server: what was read of the graph is read again only when
    // it has changed. One atomic read; the graph read here may still lag a change that
    // was counted (see connected).
    std::uint64_t graphVersion() const { return notices_->graphVersion.load(std::memory_order_acquire); }

    // The calls to this server given up on and still blocked, shared with each such call
    // and with every other monitor of the same server.
    const BlockedCallCount& blockedCalls() const { return blocked_; }
    // False when such a call is still blocked and the server begins no cycle within
    // three periods (20 ms at least): it has stalled, rather than being slow, and is not
    // waited for again. Returns at once while no call is blocked.
    bool answering() const;

    // The name the server gave this client (it may add a suffix to clientName).
    const std::string& clientName() const { return name_; }
    std::uint32_t bufferSize() const { return bufferSize_; }
    std::uint32_t sampleRate() const { return sampleRate_; }
    // Whether the server is PipeWire's, reached through its libjack (pw-jack), rather
    // than a JACK server of its own.
    bool pipeWire() const { return pipeWire_; }

    // The server's frame time at the start of its current cycle: it grows by
    // bufferSize() with each cycle. libjack keeps it in memory it shares with the
    // server, so any thread may read it.
    std::uint32_t cycleStartFrame() const;
    // Waits until the server has begun a cycle at least frames after startFrame (a
    // cycleStartFrame reading); false when the server goes or timeout (or the deadline)
    // passes first.
    bool waitForFrames(std::uint32_t startFrame, std::uint32_t frames,
                       std::chrono::milliseconds timeout) const;
    bool waitForFrames(std::uint32_t startFrame, std::uint32_t frames,
                       SteadyClock::time_point deadline) const;

    // The full names of the ports connected to portName, as the server's running graph
    // has them (a connection just asked for shows here once the server applied it, at
    // the start of a cycle after it told its clients); empty for a port that does not
    // exist.
    std::vector<std::string> connectionsOf(const std::string& portName) const;
    // Whether both ports exist and are connected in the server's running graph.
    bool connected(const std::string& portName, const std::string& otherPort) const;

    // The full names of the MIDI input ports at the server, in the server's order (the
    // ports RtMidi's JACK output lists), without those told unregistered since this
    // client was opened (a client that deactivates keeps them a moment longer); empty
    // once the server has gone.
    std::vector<std::string> midiInputPorts() const;
    // Whether the port of that full name was told unregistered and not registered again:
    // gone, though the server's graph may hold it and its connections a while longer.
    bool toldUnregistered(const std::string& portName) const;

    // These read only the memory libjack shares with the server, so none of them waits
    // on it: cycleStartFrame, connectionsOf, connected, midiInputPorts.

private:
    // What libjack's callbacks write, on libjack's thread: atomics only. Shared with a
    // close under way, which may outlive this object.
    struct Notices {
        std::atomic<bool> gone{false};
        std::atomic<std::uint64_t> graphVersion{0};
        std::shared_ptr<Listener> listener;                  // set before the client is active
        jack_client_t* client = nullptr;                     // for the names of the ports a notice gives
        std::unique_ptr<JackClientLosses::Watched> watched;  // set before the callbacks
        // Ports told unregistered and not registered again since; the MIDI input ports at
        // the server, as the notices tell them (an unregistered port's type cannot be read
        // any more: the server frees its slot before it tells).
        std::mutex mutex;
        std::set<std::string> unregistered;
        std::set<std::string> midiInputs;
    };

    JackMonitor() = default;
    // Opens and activates the client; blocks while the server does not answer.
    static std::shared_ptr<JackMonitor> open(const std::string& clientName,
                                             std::shared_ptr<Listener> listener);

    jack_client_t* client_ = nullptr;
    std::shared_ptr<Notices> notices_ = std::make_shared<Notices>();
    BlockedCallCount blocked_;
    std::atomic<SteadyClock::rep> closeBy_{std::numeric_limits<SteadyClock::rep>::max()};
    std::string name_;
    std::uint32_t bufferSize_ = 0;
    std::uint32_t sampleRate_ = 0;
    bool pipeWire_ = false;
};

// The calls given up on and still blocked on the server libjack would reach now
// (JACK_DEFAULT_SERVER, else "default"): one count per server, shared by every monitor
// of it and every other call that waits on it, so that a server that has stalled is
// judged so once, by all, rather than waited for again by each.
BlockedCallCount blockedCallsOfCurrentServer();

// Whether a JACK server runs and answers, without starting one and without printing;
// at most JackMonitor::CallBound in all.
bool jackServerRunning();

}  // namespace zelbrin::midi
