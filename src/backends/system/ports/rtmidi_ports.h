// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI ports of other programs and of hardware: the writable ALSA sequencer ports,
// read through RtMidi and connected by RtMidiOutPort, then the JACK MIDI input ports, read
// through the JACK monitor (JackOutPort connects those). A system that is not there (no sequencer device, no
// JACK server) has no ports, and nothing is printed or started to find that out. Zelbrin's own ports are left
// out. A JACK server that does not answer holds up no call here for more than a second
// (JackMonitor::CallBound). Not thread-safe: one thread lists, opens and sends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/system/common/bounded_call.h"
#include "backends/system/common/port_entry.h"
#include "backends/system/ports/rtmidi_out_port.h"
#include "midi/services/midi_services.h"

namespace zelbrin::midi {

class JackMonitor;
class PortWatch;

class RtMidiPorts {
public:
    // clientName names Zelbrin's clients at the ALSA sequencer and the JACK server;
    // ports of clients of that name are not listed. useAlsa / useJack leave a system
    // out entirely. Starts connecting to the JACK server at once, so that it runs while
    // the program builds its window. watch, when given, must outlive this: it is told
    // of the JACK server's changes, and asked to look for a server while none answers.
    explicit RtMidiPorts(std::string clientName, bool useAlsa = true, bool useJack = true,
                         PortWatch* watch = nullptr);
    // Shuts down within JackMonitor::CallBound (see shutdown).
    ~RtMidiPorts();

    // The ports as the systems report them now: ALSA's first, then JACK's. The first
    // reading waits for the connection to the JACK server, up to a second from the
    // start; a server that has not answered by then has no ports until it does.
    std::vector<PortEntry> list();

    // A port to the ALSA port of entry, not yet open (see RtMidiOutPort::open); this must
    // outlive its opens.
    std::unique_ptr<RtMidiOutPort> port(const PortEntry& entry);

    // Whether a port of that name is there now.
    bool present(const PortEntry& entry);

    // Whether the last reading found a JACK server that still runs.
    bool jackRunning() const;
    // How many times a reading has found a JACK server running after none did (at the
    // start, or after the last one shut down).
    std::uint64_t jackServersFound() const { return serversFound_; }

    // The running JACK server for an open that gives up at deadline: NoError and
    // *monitor set; ServerNotResponding when the server has not answered by then or
    // does not answer now; DeviceGone when none runs (or JACK is left out).
    MidiResult jackServer(SteadyClock::time_point deadline, std::shared_ptr<JackMonitor>* monitor);

    // Whether name is a port of one of Zelbrin's own clients.
    bool isOwnPort(const std::string& name) const;
    const std::string& clientName() const { return clientName_; }
    // Whether system is used at all.
    bool uses(PortSystem system) const { return system == PortSystem::Alsa ? useAlsa_ : useJack_; }

    // Lets go of the connection to the JACK server, waiting for its close until deadline
    // at the latest.
    void shutdown(SteadyClock::time_point deadline);

private:
    // The monitor of the running JACK server, waiting until deadline at most for a
    // connection under way; null when none runs or it has not answered.
    std::shared_ptr<JackMonitor> liveJackMonitor(SteadyClock::time_point deadline);
    void startConnecting();

    std::string clientName_;
    bool useAlsa_;
    bool useJack_;
    PortWatch* watch_;
    std::shared_ptr<JackMonitor> jackMonitor_;
    // A connection to the JACK server under way, and how long a reading waits for it.
    BoundedCall<std::shared_ptr<JackMonitor>> connecting_;
    SteadyClock::time_point connectingUntil_;
    std::uint64_t serversFound_ = 0;
};

// Whether the ALSA sequencer can be opened, tried without printing anything.
bool alsaSequencerAvailable();

// Whether the port of that full name belongs to a client named clientName, or named so
// by JACK when the name was taken ("clientName-NN").
bool isClientsPort(const std::string& clientName, const std::string& name);

}  // namespace zelbrin::midi
