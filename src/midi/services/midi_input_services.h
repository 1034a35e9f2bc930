// SPDX-License-Identifier: GPL-3.0-or-later
// The program's MIDI input, beside the output services: one input port that other
// programs and keyboards connect to, whose channel messages and lost sources are handed
// on as they arrive, on the input's own threads. Nothing here knows about keys or windows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace zelbrin::midi {

// One thing that arrived at the input.
struct InputEvent {
    enum class Kind : std::uint8_t {
        Message,     // a channel message (status 0x80..0xEF) as its sender sent it, well-formed or not
        SourceGone,  // a connection to the input was removed: a source went away
    };
    Kind kind = Kind::Message;
    // How many bytes the message had as it arrived, of which the first three are kept: a
    // well-formed channel message has 2 (program change, channel pressure) or 3. Whoever
    // plays the events must not take that for granted (see InputPlayer).
    std::uint8_t size = 0;
    std::array<std::uint8_t, 3> bytes{};

    std::uint8_t status() const { return bytes[0]; }
    std::uint8_t data1() const { return bytes[1]; }
    std::uint8_t data2() const { return size > 2 ? bytes[2] : 0; }
};

using InputListener = std::function<void(const InputEvent&)>;

class MidiInputServices {
public:
    virtual ~MidiInputServices() = default;

    // From now on listener is told of every channel message arriving at the input and
    // of every source that goes, in the order they arrived, on the input's threads (a
    // JACK input tells from its process cycle): it must return at once and must not call
    // the services. System messages (clock, sysex, active sensing) are not told; a
    // channel message a sender got wrong may be. An empty one stops the calls: once this
    // returns, the listener it replaced is neither running nor called again.
    virtual void setInputListener(InputListener listener) = 0;
};

}  // namespace zelbrin::midi
