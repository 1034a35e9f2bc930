// The MIDI ports of other programs and of hardware, reached through RtMidi: the
// writable ALSA sequencer ports, then the JACK MIDI input ports. A system that is not
// there (no sequencer device, no JACK server) has no ports, and nothing is printed or
// started to find that out. Zelbrin's own ports are left out. Not thread-safe: one
// thread lists, opens and sends.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "midi/services/midi_services.h"
#include "midi/services/short_message_bytes.h"

class RtMidiOut;

namespace zelbrin::midi {

class JackMonitor;

enum class PortSystem { Alsa, Jack };

struct PortEntry {
    PortSystem system = PortSystem::Alsa;
    std::string name;  // as RtMidi reports it: "client:port 128:0" (ALSA), "client:port" (JACK)
    bool operator==(const PortEntry&) const = default;
};

// What RtMidi reported through its error callback.
struct RtMidiErrorRecord {
    bool failed = false;
    std::string text;
};

// One open connection to a port of another program.
class RtMidiOutPort {
public:
    ~RtMidiOutPort();
    RtMidiOutPort(const RtMidiOutPort&) = delete;
    RtMidiOutPort& operator=(const RtMidiOutPort&) = delete;

    // NoError once handed to the system; ServerGone after the JACK server shut down;
    // Error when RtMidi refused the message. Never blocks.
    MidiResult send(const ShortMessageBytes& message);
    const PortEntry& entry() const { return entry_; }

private:
    friend class RtMidiPorts;
    RtMidiOutPort() = default;

    PortEntry entry_;
    std::unique_ptr<RtMidiErrorRecord> errors_;  // outlives out_, whose callback writes it
    std::unique_ptr<RtMidiOut> out_;
    std::shared_ptr<JackMonitor> monitor_;  // JACK ports: the server they were opened on
    std::uint32_t lastSendFrame_ = 0;       // JACK ports: the cycle of the last message handed over
    bool sent_ = false;
};

class RtMidiPorts {
public:
    // clientName names Zelbrin's clients at the ALSA sequencer and the JACK server;
    // ports of clients of that name are not listed. useAlsa / useJack leave a system
    // out entirely.
    explicit RtMidiPorts(std::string clientName, bool useAlsa = true, bool useJack = true);
    ~RtMidiPorts();

    // The ports as the systems report them now: ALSA's first, then JACK's.
    std::vector<PortEntry> list();

    // Opens the port of that name, found again among the ports as they are now.
    // NoError and *port set; DeviceGone when no port of that name exists any more (or
    // its system is gone); Allocated when the system refused the connection.
    MidiResult open(const PortEntry& entry, std::unique_ptr<RtMidiOutPort>* port);

    // Whether a port of that name is there now.
    bool present(const PortEntry& entry);

private:
    std::shared_ptr<JackMonitor> liveJackMonitor();
    bool isOwnPort(const std::string& name) const;
    // Whether a new connection from our client to peerPort shows within a second.
    bool waitForOwnConnection(const JackMonitor& monitor, const std::string& peerPort,
                              const std::vector<std::string>& connectedBefore) const;

    std::string clientName_;
    bool useAlsa_;
    bool useJack_;
    std::shared_ptr<JackMonitor> jackMonitor_;
    // The first connection to the JACK server, started by the constructor so that it
    // runs while the program builds its window; taken by the first liveJackMonitor().
    std::future<std::shared_ptr<JackMonitor>> firstJackMonitor_;
};

// Whether the ALSA sequencer can be opened, tried without printing anything.
bool alsaSequencerAvailable();

}  // namespace zelbrin::midi
