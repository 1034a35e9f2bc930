// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a PulseAudio server (PipeWire's included) listens where libpulse looks first,
// told in well under a millisecond and without libpulse: the built-in synthesizer
// answers its open from this while FluidSynth, which talks to the server itself, is
// still to be loaded. It opens no stream and sends nothing.
#pragma once

#include <filesystem>
#include <optional>

namespace zelbrin::midi {

// The socket libpulse connects to when no server is named: native in
// $PULSE_RUNTIME_PATH, else in $XDG_RUNTIME_DIR/pulse. Empty when PULSE_SERVER names
// a server (it may be anywhere) or neither variable is set.
std::optional<std::filesystem::path> defaultPulseSocket();

// True when something accepts a connection on defaultPulseSocket(). False says only
// that this quick look found none: libpulse may still find a server elsewhere.
bool pulseServerListening();

}  // namespace zelbrin::midi
