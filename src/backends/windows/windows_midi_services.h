// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI services on Windows: the system's own multimedia MIDI output calls (winmm),
// passed through with the values the output port relies on. Built only on Windows.
#pragma once

#include <memory>

#include "midi/services/midi_services.h"

namespace zelbrin::midi {

std::unique_ptr<MidiServices> makeWindowsMidiServices();

}  // namespace zelbrin::midi
