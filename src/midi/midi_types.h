// SPDX-License-Identifier: GPL-3.0-or-later
// Value types shared by the output port and the channel messages.
#pragma once

#include <cstdint>

namespace zelbrin::midi {

// Device numbers handed to OpenMidiOut: -1 for the mapper, 0..N-1 for the output ports.
using DeviceId = std::int16_t;
inline constexpr DeviceId MidiMapper = -1;

}  // namespace zelbrin::midi
