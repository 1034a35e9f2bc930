// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/short_message_bytes.h"

#include "midi/midi_bytes.h"

namespace zelbrin::midi {

namespace {

// 0 for a status that has no short-message form.
std::size_t messageLength(std::uint8_t statusByte) {
    if (statusByte < status::NoteOff) return 0;
    if (statusByte < status::System) return channelMessageLength(statusByte);
    switch (statusByte) {
        case 0xF1:  // time code quarter frame
        case 0xF3:  // song select
            return 2;
        case 0xF2:  // song position
            return 3;
        case 0xF6:  // tune request
        case 0xF8:
        case 0xFA:
        case 0xFB:
        case 0xFC:
        case 0xFE:
        case 0xFF:
            return 1;
        default:  // F0 and F7 (system exclusive), F4, F5, F9, FD (undefined)
            return 0;
    }
}

}  // namespace

std::optional<ShortMessageBytes> decodeShortMessage(std::uint32_t word) {
    ShortMessageBytes message;
    message.bytes = {static_cast<unsigned char>(word & 0xFF), static_cast<unsigned char>((word >> 8) & 0xFF),
                     static_cast<unsigned char>((word >> 16) & 0xFF)};
    message.size = messageLength(message.bytes[0]);
    if (message.size == 0) return std::nullopt;
    for (std::size_t i = 1; i < message.size; ++i) {
        if (message.bytes[i] & 0x80) return std::nullopt;
    }
    return message;
}

}  // namespace zelbrin::midi
