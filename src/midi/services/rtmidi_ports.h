// The MIDI ports of other programs and of hardware, reached through RtMidi: the
// writable ALSA sequencer ports, then the JACK MIDI input ports. A system that is not
// there (no sequencer device, no JACK server) has no ports, and nothing is printed or
// started to find that out. Zelbrin's own ports are left out. A JACK server that does
// not answer holds up no call here for more than a second (JackMonitor::CallBound).
// Not thread-safe: one thread lists, opens and sends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midi/services/bounded_call.h"
#include "midi/services/midi_services.h"
#include "midi/services/short_message_bytes.h"

namespace zelbrin::midi {

class JackMonitor;
struct RtMidiClient;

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
    // Closes within JackMonitor::CallBound (see close).
    ~RtMidiOutPort();
    RtMidiOutPort(const RtMidiOutPort&) = delete;
    RtMidiOutPort& operator=(const RtMidiOutPort&) = delete;

    // NoError once handed to the system; ServerGone after the JACK server shut down;
    // PeerGone from the first message after the JACK port's program closed it (its port
    // gone or no longer connected to ours), for as long as this port is open; Error when
    // RtMidi refused the message or the port is closed. Never blocks, and reads the
    // server's graph only when it has changed since the last reading.
    MidiResult send(const ShortMessageBytes& message);

    // Closes the connection once what was sent has reached the peer, giving up at
    // deadline when the JACK server does not answer: the close then goes on alone.
    void close(SteadyClock::time_point deadline);

    const PortEntry& entry() const { return entry_; }

    // Takes the peer as gone, as send does once it sees it gone: for a reading of the
    // port list that no longer holds it, which libjack's notice of the change may lag.
    void notePeerGone() { peerGone_ = true; }

private:
    friend class RtMidiPorts;
    RtMidiOutPort() = default;
    bool peerReachable();

    PortEntry entry_;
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

class RtMidiPorts {
public:
    // clientName names Zelbrin's clients at the ALSA sequencer and the JACK server;
    // ports of clients of that name are not listed. useAlsa / useJack leave a system
    // out entirely. Starts connecting to the JACK server at once, so that it runs while
    // the program builds its window.
    explicit RtMidiPorts(std::string clientName, bool useAlsa = true, bool useJack = true);
    // Shuts down within JackMonitor::CallBound (see shutdown).
    ~RtMidiPorts();

    // The ports as the systems report them now: ALSA's first, then JACK's. The first
    // reading waits for the connection to the JACK server, up to a second from the
    // start; a server that has not answered by then has no ports until it does.
    std::vector<PortEntry> list();

    // Opens the port of that name, found again among the ports as they are now.
    // NoError and *port set; DeviceGone when no port of that name exists any more (or
    // its system is gone); Allocated when the system refused the connection;
    // ServerNotResponding when the JACK server does not answer within a second.
    MidiResult open(const PortEntry& entry, std::unique_ptr<RtMidiOutPort>* port);

    // Whether a port of that name is there now.
    bool present(const PortEntry& entry);

    // Lets go of the connection to the JACK server, waiting for its close until deadline
    // at the latest.
    void shutdown(SteadyClock::time_point deadline);

private:
    // The monitor of the running JACK server, waiting until deadline at most for a
    // connection under way; null when none runs or it has not answered.
    std::shared_ptr<JackMonitor> liveJackMonitor(SteadyClock::time_point deadline);
    void startConnecting();
    MidiResult openAlsa(const PortEntry& entry, std::unique_ptr<RtMidiOutPort>* port);
    MidiResult openJack(const PortEntry& entry, std::unique_ptr<RtMidiOutPort>* port);
    bool isOwnPort(const std::string& name) const;
    // Our port that got connected to peerPort since connectedBefore was read, once it
    // shows; nullopt when none shows by deadline.
    std::optional<std::string> waitForOwnConnection(const JackMonitor& monitor, const std::string& peerPort,
                                                    const std::vector<std::string>& connectedBefore,
                                                    SteadyClock::time_point deadline) const;

    std::string clientName_;
    bool useAlsa_;
    bool useJack_;
    std::shared_ptr<JackMonitor> jackMonitor_;
    // A connection to the JACK server under way, and how long a reading waits for it.
    BoundedCall<std::shared_ptr<JackMonitor>> connecting_;
    SteadyClock::time_point connectingUntil_;
};

// Whether the ALSA sequencer can be opened, tried without printing anything.
bool alsaSequencerAvailable();

}  // namespace zelbrin::midi
