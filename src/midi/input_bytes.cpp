// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/input_bytes.h"

#include <algorithm>

#include "midi/midi_bytes.h"

namespace zelbrin::midi {

namespace {
// Turns raw bytes into channel messages, either from a buffer checked and copied at once or from a
// stream fed byte by byte. The stream keeps its running status in bytes_[0], where 0 means none,
// while count_ tracks the message under way. Completing a message resets count_ but leaves the
// status, so data alone can begin the next.
constexpr std::uint8_t RealTime = 0xF8;  // and up
}  // namespace

std::optional<InputEvent> wholeChannelMessage(const std::uint8_t* bytes, std::size_t size) {
    if (!isWholeChannelMessage(bytes, size)) return std::nullopt;
    InputEvent event;
    event.size = static_cast<std::uint8_t>(size);
    std::copy(bytes, bytes + size, event.bytes.begin());
    return event;
}

std::optional<InputEvent> ChannelMessageStream::read(std::uint8_t byte) {
    if (byte >= RealTime) return std::nullopt;
    if (byte >= status::System) {
        count_ = 0;
        bytes_[0] = 0;  // no running status
        return std::nullopt;
    }
    if (byte >= status::NoteOff) {
        bytes_[0] = byte;
        count_ = 1;
        return std::nullopt;
    }
    if (bytes_[0] == 0) return std::nullopt;
    // Data after a whole message: the running status starts the next.
    if (count_ == 0) count_ = 1;
    bytes_[count_++] = byte;
    const std::size_t length = channelMessageLength(bytes_[0]);
    if (count_ < length) return std::nullopt;
    InputEvent message;
    message.size = static_cast<std::uint8_t>(length);
    message.bytes = bytes_;
    // Clears a byte left by a longer message: 90 3C 40 then C0 05 yields C0 05 00.
    if (length < message.bytes.size()) message.bytes[length] = 0;
    count_ = 0;
    return message;
}

}  // namespace zelbrin::midi
