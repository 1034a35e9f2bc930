#include "midi/services/rtmidi_out_port.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "midi/services/jack_client_losses.h"
#include "midi/services/jack_monitor.h"
#include "midi/services/result_codes.h"
#include "midi/services/rtmidi_client.h"
#include "midi/services/rtmidi_ports.h"

namespace zelbrin::midi {

using namespace std::chrono_literals;

namespace {

// The whole open of a JACK port gives up after JackMonitor::CallBound, and closing what
// a failed open made after this: a server that does not answer holds up an open by a
// second at most, and a slow one gets all the time it can.
constexpr auto OpenCloseBound = 1000ms;
// The longest a close waits for the last messages to reach the peer.
constexpr auto FlushBound = 500ms;
// How long an open on PipeWire waits, once its connection shows, before the first
// message (see waitForLinkToCarry). 10 ms sufficed on an idle machine; on two loaded
// cores 60 ms still let a start-up's peer now and then take the first messages twice
// (3 of some 14 runs), and 150 ms did not (15 of 15).
constexpr auto PipeWireLinkSettle = 150ms;

struct OpenAttempt {
    MidiResult status = result::DeviceGone;
    std::unique_ptr<RtMidiClient> client;
};

// Makes a client and opens its port to entry; waits on a JACK server when it is one.
OpenAttempt openClient(const PortEntry& entry, const std::string& clientName,
                       std::shared_ptr<JackMonitor> monitor) {
    OpenAttempt attempt;
    const bool jack = monitor != nullptr;
    attempt.client = std::make_unique<RtMidiClient>(std::move(monitor));
    RtMidiClient& client = *attempt.client;
    if (jack) {
        const JackClientLosses::Opening opening(SteadyClock::now() + JackMonitor::CallBound);
        client.out = makeRtMidiOut(entry.system, clientName, client.errors.get());
        client.lossesAtOpen = opening.lossesAfter();
    } else {
        client.out = makeRtMidiOut(entry.system, clientName, client.errors.get());
    }
    if (client.out == nullptr) return attempt;
    const unsigned int count = client.out->getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
        if (client.out->getPortName(i) != entry.name) continue;
        client.errors->failed = false;
        client.out->openPort(i, "out");
        const bool refused = client.errors->failed || !client.out->isPortOpen();
        attempt.status = refused ? result::Allocated : result::NoError;
        return attempt;
    }
    return attempt;
}

// Destroys a JACK client, giving up at deadline when its server does not answer.
void closeClient(std::unique_ptr<RtMidiClient> client, SteadyClock::time_point deadline) {
    if (client == nullptr) return;
    const BlockedCallCount blocked = client->monitor->blockedCalls();
    callBefore(
        deadline,
        [doomed = std::move(client)]() mutable {
            doomed.reset();
            return true;
        },
        blocked);
}

// Our port that got connected to peerPort since connectedBefore was read, once it
// shows; nullopt when none shows by deadline.
std::optional<std::string> waitForOwnConnection(const RtMidiPorts& ports, const JackMonitor& monitor,
                                                const std::string& peerPort,
                                                const std::vector<std::string>& connectedBefore,
                                                SteadyClock::time_point deadline) {
    // JACK applies a new connection at the start of a later cycle; what is sent before
    // then would go nowhere, and the first note after choosing a port would be lost.
    // A busy server takes a few periods; give up at the deadline rather than hang.
    while (!monitor.serverGone()) {
        for (const std::string& name : monitor.connectionsOf(peerPort)) {
            const bool isNew =
                std::find(connectedBefore.begin(), connectedBefore.end(), name) == connectedBefore.end();
            if (isNew && ports.isOwnPort(name)) return name;
        }
        if (SteadyClock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return std::nullopt;
}

// Waits until a connection that has just shown in the graph of PipeWire's server carries
// messages, or until deadline. PipeWire's libjack shows a connection as soon as the server
// has made the link, and the server only then agrees the link's format and buffers with
// both clients; what the port writes meanwhile goes nowhere. A peer that has just started
// (a port that comes back) takes longest, as its node is started for the link: a bank
// select and program change sent right after such an open were lost most times, and
// some sent while the link was being started were taken twice. libjack tells nothing
// of the link starting to carry, so the wait is a time, and at least one cycle of the
// server's.
void waitForLinkToCarry(const JackMonitor& monitor, SteadyClock::time_point deadline) {
    const std::uint32_t frame = monitor.cycleStartFrame();
    const SteadyClock::time_point settled = std::min(deadline, SteadyClock::now() + PipeWireLinkSettle);
    std::this_thread::sleep_until(settled);
    monitor.waitForFrames(frame, monitor.bufferSize(), deadline);
}

}  // namespace

RtMidiOutPort::RtMidiOutPort(RtMidiPorts& ports, PortEntry entry) : ports_(ports), entry_(std::move(entry)) {}

RtMidiOutPort::~RtMidiOutPort() {
    close(SteadyClock::now() + JackMonitor::CallBound);
}

MidiResult RtMidiOutPort::open() {
    if (client_ != nullptr) return result::NoError;
    const MidiResult status = entry_.system == PortSystem::Jack ? openJack() : openAlsa();
    if (status == result::NoError) {
        lastSendFrame_ = 0;
        sent_ = false;
        settledVersion_ = seenVersion_ = ~std::uint64_t{0};
        seenAtFrame_ = 0;
        peerGone_ = false;
    }
    return status;
}

MidiResult RtMidiOutPort::openAlsa() {
    if (!ports_.uses(PortSystem::Alsa) || !alsaSequencerAvailable()) return result::DeviceGone;
    OpenAttempt attempt = openClient(entry_, ports_.clientName(), nullptr);
    if (attempt.status != result::NoError) return attempt.status;
    client_ = std::move(attempt.client);
    monitor_.reset();
    return result::NoError;
}

MidiResult RtMidiOutPort::openJack() {
    const SteadyClock::time_point start = SteadyClock::now();
    const SteadyClock::time_point openBy = start + JackMonitor::CallBound;
    const SteadyClock::time_point closeBy = start + OpenCloseBound;
    std::shared_ptr<JackMonitor> monitor;
    if (const MidiResult status = ports_.jackServer(openBy, &monitor); status != result::NoError)
        return status;

    const std::vector<std::string> connectedBefore = monitor->connectionsOf(entry_.name);
    std::optional<OpenAttempt> attempt = callBefore(
        openBy,
        [entry = entry_, name = ports_.clientName(), monitor] { return openClient(entry, name, monitor); },
        monitor->blockedCalls());
    if (!attempt) return result::ServerNotResponding;
    if (attempt->status != result::NoError) {
        closeClient(std::move(attempt->client), closeBy);
        return attempt->status;
    }
    // RtMidi does not report a refused JACK connection (a peer client not yet active
    // refuses it): a port that never gets connected is a failed open, and one whose
    // server ran no cycle meanwhile failed for a server that does not answer.
    const std::uint32_t frameBefore = monitor->cycleStartFrame();
    std::optional<std::string> ownPort =
        waitForOwnConnection(ports_, *monitor, entry_.name, connectedBefore, openBy);
    if (!ownPort) {
        const bool stalled = monitor->cycleStartFrame() == frameBefore && !monitor->serverGone();
        closeClient(std::move(attempt->client), closeBy);
        return stalled ? result::ServerNotResponding : result::Allocated;
    }
    if (monitor->pipeWire()) waitForLinkToCarry(*monitor, openBy);
    client_ = std::move(attempt->client);
    monitor_ = monitor;
    ownPort_ = std::move(*ownPort);
    return result::NoError;
}

void RtMidiOutPort::close(SteadyClock::time_point deadline) {
    if (client_ == nullptr) return;
    if (monitor_ == nullptr) return client_.reset();  // ALSA: nothing waits on a server
    // RtMidi hands a JACK message to the peer in a later process cycle, and the peer may
    // read it one cycle after that; a port closed sooner loses it, though its send was
    // taken (a note-off just before a device switch would leave its note sounding). So
    // the close waits until the server has begun the fourth cycle after the last send:
    // nothing when that send is older, a few periods right after it. A server known not
    // to answer is not waited for at all.
    if (deadline > SteadyClock::now() && !monitor_->answering()) deadline = SteadyClock::now();
    const SteadyClock::time_point flushBy = std::min(deadline, SteadyClock::now() + FlushBound);
    callBefore(
        deadline,
        [client = std::move(client_), monitor = monitor_, sent = sent_, frame = lastSendFrame_,
         flushBy]() mutable {
            if (sent && !monitor->serverGone())
                monitor->waitForFrames(frame, 4 * monitor->bufferSize(), flushBy);
            client.reset();
            return true;
        },
        monitor_->blockedCalls());
}

void RtMidiOutPort::noteUnlisted() {
    if (monitor_ != nullptr) peerGone_ = true;
}

bool RtMidiOutPort::peerReachable() {
    const std::uint64_t version = monitor_->graphVersion();
    if (version == settledVersion_) return true;
    // The server tells its clients of a change before the cycle that applies it to the
    // graph read here: a reading taken since is settled once two cycles have begun.
    if (version != seenVersion_) {
        seenVersion_ = version;
        seenAtFrame_ = monitor_->cycleStartFrame();
    }
    // A synchronous server tells of a killed peer's ports before it drops the peer from
    // its graph, which may take its client time-out.
    if (monitor_->toldUnregistered(entry_.name) || !monitor_->connected(ownPort_, entry_.name)) return false;
    const std::uint32_t since = monitor_->cycleStartFrame() - seenAtFrame_;
    if (since >= 2 * monitor_->bufferSize()) settledVersion_ = version;
    return true;
}

MidiResult RtMidiOutPort::send(const ShortMessageBytes& message) {
    if (client_ == nullptr) return result::Error;
    if (monitor_ != nullptr) {
        if (monitor_->serverGone()) return result::ServerGone;
        // Once gone, for good: a new program under the old name is not the one chosen.
        if (peerGone_ || !peerReachable()) {
            peerGone_ = true;
            return result::PeerGone;
        }
        lastSendFrame_ = monitor_->cycleStartFrame();
    }
    client_->errors->failed = false;
    sent_ = true;
    client_->out->sendMessage(message.bytes.data(), message.size);
    return client_->errors->failed ? result::Error : result::NoError;
}

}  // namespace zelbrin::midi
