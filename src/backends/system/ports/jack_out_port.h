// SPDX-License-Identifier: GPL-3.0-or-later
// One JACK MIDI input port of another program as a device: opening it connects the
// program's output port ("Zelbrin:out") to it, and to it alone; a send queues the message,
// which the client's next process cycle writes; closing it waits until what was sent has
// reached the peer, then breaks the connection. "out" serves one such port at a time. Not
// thread-safe: one thread opens, sends and closes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backends/system/common/bounded_call.h"
#include "backends/system/common/device_port.h"
#include "backends/system/common/port_entry.h"

namespace zelbrin::midi {

class JackMidi;
class JackMidiClient;
class JackMonitor;
class RtMidiPorts;

class JackOutPort : public DevicePort {
public:
    // A closed port to entry; jack and ports must be there for each open.
    JackOutPort(JackMidi& jack, RtMidiPorts& ports, PortEntry entry);
    // Closes within JackMonitor::CallBound (see close).
    ~JackOutPort() override;
    JackOutPort(const JackOutPort&) = delete;
    JackOutPort& operator=(const JackOutPort&) = delete;

    // Connects "out" to the port of this name at the server as it is now, and returns once
    // the server's graph holds the connection and a cycle of ours has run with it, so that
    // the first message sent after reaches the peer. NoError; DeviceGone when no port of
    // that name exists any more (or no server runs); Allocated when the server refused the
    // connection (a peer not yet active refuses it) or "out" serves another port;
    // ServerNotResponding when the server does not answer within a second. NoError at once
    // when open. On PipeWire's server it returns some 400 ms after the connection shows,
    // once it carries messages (the first ones would be lost before).
    MidiResult open() override;

    // NoError once queued for the next cycle; ServerGone after the server shut down;
    // PeerGone from the first message after the peer's program closed its port (its port
    // gone or no longer connected to ours), for as long as this port is open; Error when
    // the queue is full or the port is closed. Never blocks, and reads the server's graph
    // only when it has changed since the last reading.
    MidiResult send(const ShortMessageBytes& message) override;

    // Breaks the connection once what was sent has reached the peer, giving up at deadline
    // when the server does not answer: the rest then goes on alone.
    void close(SteadyClock::time_point deadline) override;

    std::string name() const override { return entry_.name; }
    bool isPort(const PortEntry& entry) const override { return entry == entry_; }

    // The peer counts as gone from then on, as send does once it sees it gone: libjack's
    // notice of the change may come later than the reading.
    void noteUnlisted() override;

private:
    bool peerReachable();

    JackMidi& jack_;
    RtMidiPorts& ports_;
    const PortEntry entry_;
    std::shared_ptr<JackMidiClient> client_;  // while open
    std::shared_ptr<JackMonitor> monitor_;    // the server it was opened on
    std::uint32_t session_ = 0;               // the client's output session of this open
    bool sent_ = false;
    // The graph version whose reading showed the peer connected and is settled, the one
    // last seen and the cycle it was first seen at.
    std::uint64_t settledVersion_ = ~std::uint64_t{0};
    std::uint64_t seenVersion_ = ~std::uint64_t{0};
    std::uint32_t seenAtFrame_ = 0;
    bool peerGone_ = false;
};

}  // namespace zelbrin::midi
