// SPDX-License-Identifier: GPL-3.0-or-later
// The program's MIDI input: an ALSA sequencer port "in" through RtMidi and the JACK port
// "in" of the program's one JACK client (see JackMidi), both on a client of the program's
// name (Zelbrin:in), which any sequencer or keyboard may connect to. Their messages are
// told from the ALSA input thread and from the JACK client's relay thread; a source goes
// when a connection to either port is removed, or with the JACK server.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "backends/system/common/bounded_call.h"
#include "backends/system/ports/jack_midi.h"
#include "midi/services/midi_input_services.h"

namespace zelbrin::midi {

class PortWatch;
class RtMidiPorts;

class SystemMidiInput : public MidiInputServices {
public:
    // ports, watch and jack must outlive this; ports names the clients. listener is the
    // slot jack tells the JACK port's events to.
    SystemMidiInput(RtMidiPorts& ports, PortWatch& watch, JackMidi& jack,
                    std::shared_ptr<InputListenerSlot> listener);
    // Closes as shutdown does.
    ~SystemMidiInput() override;
    SystemMidiInput(const SystemMidiInput&) = delete;
    SystemMidiInput& operator=(const SystemMidiInput&) = delete;

    void setInputListener(InputListener listener) override;

    // Opens what is missing, on the thread that lists the ports: the ALSA port once the
    // sequencer is there, the JACK client while the port list's server runs (again after a
    // server has gone). Never waits for a JACK server.
    void openMissing();

    // The full names of the ports open now ("Zelbrin:in"); empty while there is none.
    std::string jackPortName() const { return jack_.inputPortName(); }
    std::string alsaPortName() const;

    // Stops telling the listener and closes the ALSA port; the JACK port goes with the
    // JACK client (see JackMidi::shutdown).
    void shutdown();

    // Opaque to users: the ALSA port with what RtMidi's callback reaches.
    struct AlsaPort;

private:
    RtMidiPorts& ports_;
    PortWatch& watch_;
    JackMidi& jack_;
    std::shared_ptr<InputListenerSlot> listener_;
    std::unique_ptr<AlsaPort> alsa_;
    bool alsaTried_ = false;
    mutable std::mutex nameMutex_;  // the name is read on the watch's threads
    std::string alsaName_;
};

}  // namespace zelbrin::midi
