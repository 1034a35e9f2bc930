// SPDX-License-Identifier: GPL-3.0-or-later
// One connection to a writable ALSA sequencer port of another program through RtMidi.
// Not thread-safe: one thread opens, sends and closes. (A JACK port is a JackOutPort.)
#pragma once

#include <memory>
#include <string>

#include "backends/system/common/bounded_call.h"
#include "backends/system/common/device_port.h"
#include "backends/system/common/port_entry.h"

namespace zelbrin::midi {

class RtMidiPorts;
struct RtMidiClient;

class RtMidiOutPort : public DevicePort {
public:
    // A closed port to entry; open connects it. ports lists and finds the ports, and
    // must be there for each open.
    RtMidiOutPort(RtMidiPorts& ports, PortEntry entry);
    ~RtMidiOutPort() override;
    RtMidiOutPort(const RtMidiOutPort&) = delete;
    RtMidiOutPort& operator=(const RtMidiOutPort&) = delete;

    // Connects to the port of this name, found again among the ports as they are now.
    // NoError; DeviceGone when no port of that name exists any more (or the sequencer is
    // gone); Allocated when the sequencer refused the connection. NoError at once when
    // open.
    MidiResult open() override;

    // NoError once handed to the sequencer; Error when RtMidi refused the message or the
    // port is closed. Never blocks.
    MidiResult send(const ShortMessageBytes& message) override;

    // Closes the connection at once: the sequencer has what was sent.
    void close(SteadyClock::time_point deadline) override;

    std::string name() const override { return entry_.name; }
    bool isPort(const PortEntry& entry) const override { return entry == entry_; }
    // The sequencer's own notices tell of a lost peer: nothing to do.
    void noteUnlisted() override {}

private:
    RtMidiPorts& ports_;
    const PortEntry entry_;
    std::unique_ptr<RtMidiClient> client_;
};

}  // namespace zelbrin::midi
