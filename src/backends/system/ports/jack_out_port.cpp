// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/ports/jack_out_port.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "backends/system/jack/jack_midi_client.h"
#include "backends/system/jack/jack_monitor.h"
#include "backends/system/ports/jack_midi.h"
#include "backends/system/ports/rtmidi_ports.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {

using namespace std::chrono_literals;

namespace {

// The whole open gives up after JackMonitor::CallBound, and undoing what a failed open
// made after this: a server that does not answer holds up an open by a second at most,
// and a slow one gets all the time it can.
constexpr auto OpenUndoBound = 1000ms;
// The longest a close waits for the last messages to reach the peer.
constexpr auto FlushBound = 500ms;
// How long an open on PipeWire waits, once its connection shows, before the first
// message (see waitForLinkToCarry): on two loaded cores, with the synthesizer's ports
// registered and connected in the same client at start-up, a shorter wait let a start-up's
// peer now and then miss its first messages or take them twice (runs in docs/benchmarks.md).
constexpr auto PipeWireLinkSettle = 400ms;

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

// Breaks the connection from client's output to peer, giving up at deadline.
void disconnectBefore(const std::shared_ptr<JackMidiClient>& client, const std::string& peer,
                      SteadyClock::time_point deadline) {
    callBefore(
        deadline, [client, peer] { return client->disconnectOutput(peer); },
        client->monitor()->blockedCalls());
}

}  // namespace

JackOutPort::JackOutPort(JackMidi& jack, RtMidiPorts& ports, PortEntry entry)
    : jack_(jack), ports_(ports), entry_(std::move(entry)) {}

JackOutPort::~JackOutPort() {
    close(SteadyClock::now() + JackMonitor::CallBound);
}

MidiResult JackOutPort::open() {
    if (client_ != nullptr) return result::NoError;
    const SteadyClock::time_point start = SteadyClock::now();
    const SteadyClock::time_point openBy = start + JackMonitor::CallBound;
    const SteadyClock::time_point undoBy = start + OpenUndoBound;
    std::shared_ptr<JackMonitor> monitor;
    if (const MidiResult status = ports_.jackServer(openBy, &monitor); status != result::NoError)
        return status;
    // A call given up on before (a close on a server that stalled) ends first: its late
    // disconnection would break the connection made here.
    while (monitor->blockedCalls()->load(std::memory_order_acquire) != 0) {
        if (SteadyClock::now() >= openBy) return result::ServerNotResponding;
        std::this_thread::sleep_for(1ms);
    }
    const std::vector<std::string> listed = monitor->midiInputPorts();
    if (std::find(listed.begin(), listed.end(), entry_.name) == listed.end()) return result::DeviceGone;
    if (!jack_.takeOutput(this)) return result::Allocated;

    const auto fail = [this](MidiResult status) {
        jack_.releaseOutput(this);
        return status;
    };
    std::shared_ptr<JackMidiClient> client;
    if (const MidiResult status = jack_.clientOn(monitor, openBy, &client); status != result::NoError)
        return fail(status);
    const std::uint32_t frameBefore = monitor->cycleStartFrame();
    const std::optional<int> connected = callBefore(
        openBy, [client, peer = entry_.name] { return client->connectOutput(peer); },
        monitor->blockedCalls());
    if (!connected) return fail(result::ServerNotResponding);
    if (*connected != 0) return fail(monitor->serverGone() ? result::DeviceGone : result::Allocated);
    // JACK applies a new connection at the start of a later cycle, and what is written
    // before then goes nowhere (the first note after choosing a port, or the instrument of a
    // port reopened, would be lost): the open ends once the server's graph holds it and a
    // cycle of ours has run since. A busy server takes a few periods; a refused connection
    // never shows (a peer client not yet active refuses it silently).
    bool shown = false;
    while (!monitor->serverGone() && !shown) {
        shown = monitor->connected(client->outputName(), entry_.name);
        if (!shown && SteadyClock::now() >= openBy) break;
        if (!shown) std::this_thread::sleep_for(500us);
    }
    if (shown) shown = client->waitForOwnCycle(openBy);
    if (shown && monitor->pipeWire()) waitForLinkToCarry(*monitor, openBy);
    if (!shown) {
        const bool stalled = monitor->cycleStartFrame() == frameBefore && !monitor->serverGone();
        if (!monitor->serverGone()) disconnectBefore(client, entry_.name, undoBy);
        return fail(stalled ? result::ServerNotResponding : result::Allocated);
    }
    session_ = client->beginOutput();
    client_ = std::move(client);
    monitor_ = std::move(monitor);
    sent_ = false;
    settledVersion_ = seenVersion_ = ~std::uint64_t{0};
    seenAtFrame_ = 0;
    peerGone_ = false;
    return result::NoError;
}

void JackOutPort::close(SteadyClock::time_point deadline) {
    if (client_ == nullptr) return;
    jack_.releaseOutput(this);
    std::shared_ptr<JackMidiClient> client = std::move(client_);
    std::shared_ptr<JackMonitor> monitor = std::move(monitor_);
    if (client->serverGone()) return client->endOutput(session_);
    // The client's next cycle writes what was sent, and the peer reads it in that cycle or
    // the next; a connection broken sooner loses it, though its send was taken (a note-off
    // just before a device switch would leave its note sounding). A server known not to
    // answer is not waited for at all.
    if (deadline > SteadyClock::now() && !monitor->answering()) deadline = SteadyClock::now();
    const SteadyClock::time_point flushBy = std::min(deadline, SteadyClock::now() + FlushBound);
    callBefore(
        deadline,
        [client, peer = entry_.name, sent = sent_, count = client->queuedCount(), session = session_,
         flushBy] {
            if (sent) client->waitUntilDelivered(count, flushBy);
            client->endOutput(session);
            client->disconnectOutput(peer);
            return true;
        },
        monitor->blockedCalls());
}

void JackOutPort::noteUnlisted() {
    if (client_ != nullptr) peerGone_ = true;
}

bool JackOutPort::peerReachable() {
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
    if (monitor_->toldUnregistered(entry_.name) || !monitor_->connected(client_->outputName(), entry_.name))
        return false;
    const std::uint32_t since = monitor_->cycleStartFrame() - seenAtFrame_;
    if (since >= 2 * monitor_->bufferSize()) settledVersion_ = version;
    return true;
}

MidiResult JackOutPort::send(const ShortMessageBytes& message) {
    if (client_ == nullptr) return result::Error;
    if (client_->serverGone()) return result::ServerGone;
    // Once gone, for good: a new program under the old name is not the one chosen.
    if (peerGone_ || !peerReachable()) {
        peerGone_ = true;
        return result::PeerGone;
    }
    sent_ = true;
    return client_->queue(message) ? result::NoError : result::Error;
}

}  // namespace zelbrin::midi
