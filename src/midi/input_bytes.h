// SPDX-License-Identifier: GPL-3.0-or-later
// What the MIDI input takes of the bytes it is handed: of a JACK event, the one channel
// message it holds whole; of what the ALSA input is handed, read as a MIDI 1.0 stream,
// each channel message among them, where one sequencer event may come as several
// messages (a 14-bit controller, an RPN) or behind what a SysEx left open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "midi/services/midi_input_services.h"

namespace zelbrin::midi {

// The channel message that an event's bytes hold whole: a status 0x80..0xEF followed by
// exactly as many data bytes as it takes (one for program change and channel pressure,
// else two), each below 0x80. Nullopt for anything else: system messages (SysEx, clock,
// ...), data with no status of its own, a message cut short or followed by more bytes.
std::optional<InputEvent> wholeChannelMessage(const std::uint8_t* bytes, std::size_t size);

// A stream's reading keeps nothing but the message under way and the running status. As
// MIDI 1.0 has it: a status byte 0x80..0xEF starts a channel message, and data bytes
// after a whole one start another of the same status (running status). Any other status
// byte but a real-time one (0xF8..0xFF) ends what is under way: a SysEx (0xF0), which it
// drops, a message cut short, the running status; a real-time byte is passed over where
// it stands, inside a message or a SysEx. Data bytes with no status to go with them (after
// a SysEx, a system common message, or at the start) are dropped.
class ChannelMessageStream {
public:
    // The channel message that byte completes, if it completes one.
    std::optional<InputEvent> read(std::uint8_t byte);

private:
    std::uint8_t count_ = 0;  // bytes of the message under way, its status among them; 0 for none
    std::array<std::uint8_t, 3> bytes_{};
};

// Tells tell of each channel message in the size bytes read as one stream from its
// start, in order.
template <typename Tell>
void forEachChannelMessage(const std::uint8_t* bytes, std::size_t size, Tell&& tell) {
    ChannelMessageStream stream;
    for (std::size_t i = 0; i < size; ++i) {
        if (const std::optional<InputEvent> message = stream.read(bytes[i])) tell(*message);
    }
}

}  // namespace zelbrin::midi
