// SPDX-License-Identifier: GPL-3.0-or-later
// One MIDI output the system services send to under a device id: the built-in
// synthesizer or a port of another program. The services pick one per device id and
// hold it through this interface only, so they never ask which kind a port is.
#pragma once

#include <string>

#include "backends/system/common/bounded_call.h"
#include "backends/system/common/port_entry.h"
#include "midi/services/midi_services.h"
#include "midi/short_message_bytes.h"

namespace zelbrin::midi {

class DevicePort {
public:
    virtual ~DevicePort() = default;

    // NoError once messages can be sent; otherwise the result code that says why not,
    // and the port stays closed.
    virtual MidiResult open() = 0;

    // Hands one message on: NoError, or the result code of the failure.
    virtual MidiResult send(const ShortMessageBytes& message) = 0;

    // Lets go of what open took, giving up at deadline on a server that does not answer.
    virtual void close(SteadyClock::time_point deadline) = 0;

    // The port's name as the device list shows it.
    virtual std::string name() const = 0;

    // Whether this is the port that a reading of the port list holds as entry.
    virtual bool isPort(const PortEntry& entry) const = 0;

    // Told when a reading of the port list no longer holds this port. A port whose
    // system tells of a lost peer late takes the peer as gone from then on.
    virtual void noteUnlisted() = 0;
};

}  // namespace zelbrin::midi
