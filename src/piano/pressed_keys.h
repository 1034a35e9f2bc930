// SPDX-License-Identifier: GPL-3.0-or-later
// The one record of which of the 32 keys show pressed, and from which sources: the
// piano's own playing (live keys, the mouse and the demo steps, which share one value
// as they always did) and the MIDI input. A key shows pressed while any source holds
// it. The window only draws it, told of every set through the observer, and never
// holds the state itself. Toolkit-free, one thread.
#pragma once

#include <array>
#include <cstdint>

#include "piano/key_map.h"

namespace zelbrin::piano {

enum class KeySource : std::uint8_t {
    Piano = 1,      // computer keys, mouse, demo
    MidiInput = 2,  // notes arriving at the MIDI input
};

class PressedKeys {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        // k was set, by any source and changed or not (the demo's end shows every key
        // released whatever it showed); pressed is whether it shows pressed now.
        virtual void keySet(KeyIndex k, bool pressed) = 0;
    };

    // observer, if given, must outlive this or be replaced first.
    explicit PressedKeys(Observer* observer = nullptr) : observer_(observer) {}

    // k is 0..31. The piano's own value: 1 when the piano holds k, 0 when not. All start
    // released. What the press logic and the demo read and write.
    int value(KeyIndex k) const { return holds(k, KeySource::Piano) ? 1 : 0; }
    // value 1 makes the piano hold k, anything else lets it go.
    void set(KeyIndex k, int value) { set(k, KeySource::Piano, value == 1); }

    // Whether source holds k, and makes it hold k or let it go.
    bool holds(KeyIndex k, KeySource source) const {
        return (sources_.at(static_cast<std::size_t>(k)) & static_cast<std::uint8_t>(source)) != 0;
    }
    void set(KeyIndex k, KeySource source, bool held);

    // Whether k shows pressed: some source holds it.
    bool shown(KeyIndex k) const { return sources_.at(static_cast<std::size_t>(k)) != 0; }
    // How many keys show pressed.
    int pressedCount() const;

private:
    std::array<std::uint8_t, KeyCount> sources_{};
    Observer* observer_ = nullptr;
};

}  // namespace zelbrin::piano
