// SPDX-License-Identifier: GPL-3.0-or-later
// A short MIDI message as the widget tests compare it: its three bytes in hex, status
// first ("90 3C 64"), from the word the MIDI services take.
#pragma once

#include <QString>
#include <cstdint>

namespace zelbrin::testing {

inline QString messageText(std::uint32_t word) {
    return QString::asprintf("%02X %02X %02X", word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF);
}

}  // namespace zelbrin::testing
