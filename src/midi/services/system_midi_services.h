// The MIDI services the app uses on Linux and other non-Windows systems: device id -1
// (the mapper) and port 0 are the built-in General MIDI synthesizer, ports 1..N-1 the
// writable ALSA sequencer ports and then the JACK MIDI input ports.
#pragma once

#include <memory>

#include "midi/services/midi_services.h"

namespace zelbrin::midi {

// Creates the services and starts loading the synthesizer's SoundFont in the background
// at once, so call it as early as possible in the program's start.
std::unique_ptr<MidiServices> makeSystemMidiServices();

}  // namespace zelbrin::midi
