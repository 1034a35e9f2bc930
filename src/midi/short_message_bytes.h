// SPDX-License-Identifier: GPL-3.0-or-later
// Splits a short-message word into the MIDI bytes it stands for: which words the MIDI
// services take as a message at all, and the bytes the system services hand to a port or
// a synthesizer. It does not send anything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zelbrin::midi {

struct ShortMessageBytes {
    std::array<unsigned char, 3> bytes{};
    std::size_t size = 0;  // 1..3

    unsigned char status() const { return bytes[0]; }
    unsigned char data1() const { return bytes[1]; }
    unsigned char data2() const { return bytes[2]; }
};

// The bytes of word (status in bits 0-7, data1 in 8-15, data2 in 16-23), as many as the
// status byte takes. Empty when the status is not a status byte (running status has no
// place in a short message), names a system-exclusive or undefined message, or a data
// byte that the message uses has its top bit set. Bits the message does not use are
// ignored.
std::optional<ShortMessageBytes> decodeShortMessage(std::uint32_t word);

}  // namespace zelbrin::midi
