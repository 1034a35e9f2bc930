// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI services the app uses on Linux and other non-Windows systems: device id -1
// (the mapper) and port 0 are the built-in General MIDI synthesizer, ports 1..N-1 the
// writable ALSA sequencer ports and then the JACK MIDI input ports. Each open handle
// holds its output through the DevicePort interface alone. On a JACK server the program is
// one client, "Zelbrin", with its input "in" and its output "out" (see JackMidi), and the
// synthesizer's "left" and "right" while it plays through JACK, beside the monitors, which
// the server never wakes; the MIDI input is that "in" and an ALSA port "in" of the
// program's sequencer client (see SystemMidiInput).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backends/system/common/bounded_call.h"
#include "backends/system/common/device_port.h"
#include "backends/system/common/port_entry.h"
#include "backends/system/ports/jack_midi.h"
#include "backends/system/ports/port_watch.h"
#include "backends/system/ports/rtmidi_ports.h"
#include "backends/system/synth/fluid_synth_port.h"
#include "backends/system/system_midi_input.h"
#include "midi/services/midi_services.h"

namespace zelbrin::midi {

// What the system services use; the defaults are what the app uses.
struct SystemServicesOptions {
    SynthOptions synth;  // soundFontDirs empty here means the XDG defaults
    bool useAlsa = true;
    bool useJack = true;
    // Zelbrin's client name at the ALSA sequencer and the JACK server.
    std::string clientName = "Zelbrin";
};

class SystemMidiServices : public MidiServices {
public:
    static constexpr const char* SynthName = FluidSynthPort::Name;
    static constexpr const char* MapperName = "MIDI Mapper";

    // Starts the synthesizer's set-up and SoundFont load at once.
    explicit SystemMidiServices(SystemServicesOptions options = {});
    // Closes the open ports, the JACK client and the synthesizer within a second in
    // all: a JACK server that does not answer is given up on, and the calls blocked on
    // it are left to go on alone (see abandonedBlockedCalls).
    ~SystemMidiServices() override;

    // Reads the port list afresh: 1 for the synthesizer plus the ports found. The first
    // reading waits up to a second from the construction for the JACK server. Here the
    // MIDI input opens what it lacks, and a synthesizer whose JACK server shut down
    // starts getting its sound back once a server runs again (see reopenAudio).
    std::uint32_t getNumDevs() override;
    // The mapper, the synthesizer and the ports of the last reading; BadDeviceId for an
    // id beyond it, InvalidParam for a null record or a record smaller than 52 bytes.
    MidiResult getDevCaps(std::uint32_t deviceId, MidiOutCaps* caps, std::uint32_t capsSize) override;
    // The mapper and port 0 share one synthesizer and may be open together. A port of
    // the reading is found again by its name: DeviceGone when it has gone, Allocated
    // when it is open already or its system refused the connection,
    // ServerNotResponding when its JACK server did not answer within a second. One JACK
    // port is open at a time, since the program has one output port there: Allocated
    // for another while one is.
    MidiResult open(MidiOutHandle* handle, std::uint32_t deviceId) override;
    MidiResult close(MidiOutHandle handle) override;
    // InvalidParam for a word that is no MIDI short message (see decodeShortMessage).
    MidiResult shortMsg(MidiOutHandle handle, std::uint32_t message) override;
    // Our own text for each code; "Unknown MIDI error code N." for others. Writes
    // nothing and returns InvalidParam for a null or empty buffer; cuts a text to fit.
    MidiResult getErrorText(MidiResult code, char* text, std::uint32_t textSize) override;
    // Called for every port of the ALSA sequencer or the JACK server that starts, ends
    // or is renamed, and when a JACK server starts or stops.
    void setDevicesChangedCallback(DevicesChangedCallback callback) override;
    // Its ports open at the first getNumDevs; the JACK one once a server runs.
    SystemMidiInput* input() override { return &input_; }
    // Starts the synthesizer's set-up if its first open put it off (see SynthOptions::loadDelay).
    void startDeferredWork() override { synth_->start(); }
    // PipeWire's ports, missing under JACK's own libjack (see pipeWirePortsNote).
    std::string listNote() const override;

    FluidSynthPort& synth() { return *synth_; }

private:
    void readPortsOnce();

    // The JACK client the synthesizer's sound goes to, for as long as this lasts: the
    // synthesizer's threads may outlive it.
    struct JackForSynth {
        std::mutex mutex;
        std::weak_ptr<JackMidi> jack;
    };
    std::shared_ptr<JackForSynth> jackForSynth_;
    // Shared by every handle of the mapper and port 0.
    std::shared_ptr<FluidSynthPort> synth_;
    PortWatch watch_;  // before ports_, which tells it of the JACK server
    RtMidiPorts ports_;
    std::shared_ptr<InputListenerSlot> listener_ = std::make_shared<InputListenerSlot>();
    std::shared_ptr<JackMidi> jack_;
    SystemMidiInput input_;
    std::vector<PortEntry> reading_;
    bool portsRead_ = false;
    std::uint64_t serversFound_ = 0;  // as the last reading saw RtMidiPorts::jackServersFound
    std::map<MidiOutHandle, std::shared_ptr<DevicePort>> open_;
    MidiOutHandle nextHandle_ = 1;
};

// The error text of code, as getErrorText writes it, with the driver names the
// synthesizer tried for NoAudio and the path of the first SoundFont that failed to load
// for SoundFontDamaged.
std::string systemErrorText(MidiResult code, const std::vector<std::string>& triedDrivers,
                            const std::string& damagedSoundFont = {});

// The services as the program uses them: the synthesizer's set-up, answered at its first
// open, waits for startDeferredWork (the window on the screen) or a second at most.
std::unique_ptr<MidiServices> makeSystemMidiServices();

}  // namespace zelbrin::midi
