// SPDX-License-Identifier: GPL-3.0-or-later
// Why a list of ports may lack PipeWire's: on a desktop that runs PipeWire, a program
// linked with JACK's own libjack talks to jackd alone, so PipeWire's MIDI ports and its
// JACK programs stay out of the list unless the program runs under pw-jack. Reads the
// environment and the file system; opens no client.
#pragma once

#include <string>

namespace zelbrin::midi {

// A line for the user when a PipeWire server's socket is there and the libjack this
// process uses is not PipeWire's; empty otherwise. The socket is looked for where
// PipeWire's clients look: PIPEWIRE_REMOTE (default "pipewire-0") in
// PIPEWIRE_RUNTIME_DIR, else XDG_RUNTIME_DIR.
std::string pipeWirePortsNote();

}  // namespace zelbrin::midi
