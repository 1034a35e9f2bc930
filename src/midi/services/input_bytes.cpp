/*
 * Turns raw MIDI bytes into channel message events, from a buffer holding exactly one message or
 * from a byte stream. The stream keeps its unfinished message in bytes_ and count_ between calls,
 * so bytes must come in order. System messages give no event on either path.
 */
#include "midi/services/input_bytes.h"

#include "midi/midi_bytes.h"

namespace zelbrin::midi {

namespace {
constexpr std::uint8_t RealTime = 0xF8;  // and up
}  // namespace

std::optional<InputEvent> wholeChannelMessage(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0) return std::nullopt;
    const std::uint8_t first = bytes[0];
    if (first < status::NoteOff || first >= status::System) return std::nullopt;
    const std::size_t length = channelMessageLength(first);
    if (size != length) return std::nullopt;
    InputEvent event;
    event.size = static_cast<std::uint8_t>(length);
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0 && bytes[i] >= 0x80) return std::nullopt;
        event.bytes[i] = bytes[i];
    }
    return event;
}

std::optional<InputEvent> ChannelMessageStream::read(std::uint8_t byte) {
    // Real-time bytes may fall inside another message, so the state stays untouched: 90 3C F8 40
    // still gives 90 3C 40.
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
    // Clears what a longer message left behind: after 90 3C 40, C0 05 would otherwise carry 40 as
    // its third byte.
    if (length < message.bytes.size()) message.bytes[length] = 0;
    count_ = 0;
    return message;
}

}  // namespace zelbrin::midi
