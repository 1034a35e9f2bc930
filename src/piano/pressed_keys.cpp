// SPDX-License-Identifier: GPL-3.0-or-later
#include "piano/pressed_keys.h"

#include <algorithm>

namespace zelbrin::piano {

// Keeps one byte of source bits per key, so one source letting go leaves the other's hold: 3 with
// bit 1 cleared is 2, and the key still shows pressed.
void PressedKeys::set(KeyIndex k, KeySource source, bool held) {
    std::uint8_t& sources = sources_.at(static_cast<std::size_t>(k));
    const auto bit = static_cast<std::uint8_t>(source);
    sources = static_cast<std::uint8_t>(held ? (sources | bit) : (sources & ~bit));
    if (observer_ != nullptr) observer_->keySet(k, sources != 0);
}

int PressedKeys::pressedCount() const {
    return static_cast<int>(
        std::count_if(sources_.begin(), sources_.end(), [](std::uint8_t s) { return s != 0; }));
}

}  // namespace zelbrin::piano
