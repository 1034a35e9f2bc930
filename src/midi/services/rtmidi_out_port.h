// One connection to a MIDI port of another program through RtMidi: a writable ALSA
// sequencer port or a JACK MIDI input port. Not thread-safe: one thread opens, sends
// and closes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "midi/services/bounded_call.h"
#include "midi/services/device_port.h"
#include "midi/services/port_entry.h"

namespace zelbrin::midi {

class JackMonitor;
class RtMidiPorts;
struct RtMidiClient;

class RtMidiOutPort : public DevicePort {
public:
    // A closed port to entry; open connects it. ports lists and finds the ports, and
    // must be there for each open.
    RtMidiOutPort(RtMidiPorts& ports, PortEntry entry);
    // Closes within JackMonitor::CallBound (see close).
    ~RtMidiOutPort() override;
    RtMidiOutPort(const RtMidiOutPort&) = delete;
    RtMidiOutPort& operator=(const RtMidiOutPort&) = delete;

    // Connects to the port of this name, found again among the ports as they are now.
    // NoError; DeviceGone when no port of that name exists any more (or its system is
    // gone); Allocated when the system refused the connection; ServerNotResponding
    // when the JACK server does not answer within a second. NoError at once when open.
    // A JACK port's open returns once its connection carries messages: on PipeWire's
    // server that is some 150 ms after the connection shows (the first messages would be
    // lost before).
    MidiResult open() override;

    // NoError once handed to the system; ServerGone after the JACK server shut down;
    // PeerGone from the first message after the JACK port's program closed it (its port
    // gone or no longer connected to ours), for as long as this port is open; Error when
    // RtMidi refused the message or the port is closed. Never blocks, and reads the
    // server's graph only when it has changed since the last reading.
    MidiResult send(const ShortMessageBytes& message) override;

    // Closes the connection once what was sent has reached the peer, giving up at
    // deadline when the JACK server does not answer: the close then goes on alone.
    void close(SteadyClock::time_point deadline) override;

    std::string name() const override { return entry_.name; }
    bool isPort(const PortEntry& entry) const override { return entry == entry_; }

    // A JACK port takes its peer as gone from then on, as send does once it sees it
    // gone: libjack's notice of the change may come later than the reading. An ALSA
    // port is left as it is.
    void noteUnlisted() override;

private:
    MidiResult openAlsa();
    MidiResult openJack();
    bool peerReachable();

    RtMidiPorts& ports_;
    const PortEntry entry_;
    std::unique_ptr<RtMidiClient> client_;
    std::shared_ptr<JackMonitor> monitor_;  // JACK ports: the server they were opened on
    // JACK ports: our port, connected to the peer ("Zelbrin:out").
    std::string ownPort_;
    std::uint32_t lastSendFrame_ = 0;  // JACK ports: the cycle of the last message handed over
    bool sent_ = false;
    // JACK ports: the graph version whose reading showed the peer connected and is
    // settled, the one last seen and the cycle it was first seen at.
    std::uint64_t settledVersion_ = ~std::uint64_t{0};
    std::uint64_t seenVersion_ = ~std::uint64_t{0};
    std::uint32_t seenAtFrame_ = 0;
    bool peerGone_ = false;
};

}  // namespace zelbrin::midi
