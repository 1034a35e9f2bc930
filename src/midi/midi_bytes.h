// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI byte values the program speaks, named once: the status bytes of the channel
// messages (their channel in the low four bits), the controllers it sends or reads, and
// the one channel, velocity and bank it plays with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelbrin::midi {

namespace status {
inline constexpr std::uint8_t NoteOff = 0x80;
inline constexpr std::uint8_t NoteOn = 0x90;  // velocity 0 is a note-off
inline constexpr std::uint8_t KeyPressure = 0xA0;
inline constexpr std::uint8_t ControlChange = 0xB0;
inline constexpr std::uint8_t ProgramChange = 0xC0;
inline constexpr std::uint8_t ChannelPressure = 0xD0;
inline constexpr std::uint8_t PitchBend = 0xE0;
inline constexpr std::uint8_t System = 0xF0;  // and up: no channel
inline constexpr std::uint8_t KindMask = 0xF0;
inline constexpr std::uint8_t ChannelMask = 0x0F;
}  // namespace status

// The bytes of a channel message of this status (0x80..0xEF), the status byte among them:
// 2 for a program change or channel pressure, 3 for the others.
constexpr std::size_t channelMessageLength(std::uint8_t statusByte) {
    const std::uint8_t kind = statusByte & status::KindMask;
    return kind == status::ProgramChange || kind == status::ChannelPressure ? 2 : 3;
}

// Whether bytes[0..size) are one channel message whole, as MIDI 1.0 has it: a status byte
// 0x80..0xEF, then exactly as many data bytes as that status takes, each 0..0x7F. A
// real-time byte or another system message is not one, nor is a run of data bytes without
// its status (a sender's running status), nor a message cut short or followed by more.
constexpr bool isWholeChannelMessage(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0) return false;
    if (bytes[0] < status::NoteOff || bytes[0] >= status::System) return false;
    if (size != channelMessageLength(bytes[0])) return false;
    for (std::size_t i = 1; i < size; ++i) {
        if (bytes[i] > 0x7F) return false;
    }
    return true;
}

namespace controller {
inline constexpr std::uint8_t BankSelect = 0;
inline constexpr std::uint8_t BankSelectLsb = 32;
inline constexpr std::uint8_t Sustain = 64;  // the damper pedal: 64..127 down, 0..63 up
inline constexpr std::uint8_t AllSoundOff = 120;
inline constexpr std::uint8_t ResetAllControllers = 121;
inline constexpr std::uint8_t AllNotesOff = 123;
}  // namespace controller

// The channel and velocity the piano plays with unless told otherwise, and the demos'
// always; every program change names this bank.
inline constexpr std::int16_t PlayChannel = 0;
inline constexpr std::int16_t PlayVelocity = 127;
inline constexpr std::int16_t PlayBank = 0;

}  // namespace zelbrin::midi
