// The program's MIDI input through RtMidi: an ALSA sequencer port and a JACK MIDI input
// port, both "in" on a client of the program's name (for instance Zelbrin:in), which any
// sequencer or keyboard may connect to. Their messages are told from RtMidi's threads;
// a source goes when a connection to either port is removed. A JACK port is opened on
// the server the port list runs on, and again on the next one once that server has
// gone; its open runs on a thread of its own, so nobody waits for it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "midi/services/bounded_call.h"
#include "midi/services/midi_input_services.h"
#include "midi/services/port_entry.h"

namespace zelbrin::midi {

class PortWatch;
class RtMidiPorts;

class RtMidiInput : public MidiInputServices {
public:
    // ports and watch must outlive this; ports names the clients and finds the server.
    // The JACK port's opening, on its own thread, first calls beforeJackOpen when given:
    // the built-in synthesizer's set-up opens its own JACK client at start-up, and its
    // first note should not wait behind this port's open at the server.
    RtMidiInput(RtMidiPorts& ports, PortWatch& watch, std::function<void()> beforeJackOpen = nullptr);
    // Closes as shutdown does.
    ~RtMidiInput() override;
    RtMidiInput(const RtMidiInput&) = delete;
    RtMidiInput& operator=(const RtMidiInput&) = delete;

    void setInputListener(InputListener listener) override;

    // Opens what is missing, on the thread that lists the ports: the ALSA port once
    // the sequencer is there, the JACK port while the port list's server runs (again
    // after a server has gone). Never waits for a JACK server.
    void openMissing();

    // The full names of the ports open now ("Zelbrin:in"); empty while there is none.
    std::string jackPortName() const;
    std::string alsaPortName() const;

    // Closes both ports, giving up at deadline on a JACK server that does not answer.
    void shutdown(SteadyClock::time_point deadline);

    // Opaque to users: what RtMidi's callbacks reach, and a port with its client.
    struct Sink;
    struct Port;

private:
    void onConnectionChanged(PortSystem system, const std::string& one, const std::string& other,
                             bool connected);
    void takeOpenedJackPort();

    RtMidiPorts& ports_;
    PortWatch& watch_;
    std::function<void()> beforeJackOpen_;
    std::shared_ptr<Sink> sink_;
    std::unique_ptr<Port> alsa_;
    bool alsaTried_ = false;
    std::unique_ptr<Port> jack_;
    BoundedCall<std::unique_ptr<Port>> openingJack_;
    mutable std::mutex namesMutex_;  // the names are read on the watch's threads
    std::string jackName_;
    std::string alsaName_;
};

}  // namespace zelbrin::midi
