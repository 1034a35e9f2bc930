// SPDX-License-Identifier: GPL-3.0-or-later
// Standard MIDI Files of type 0 (one track) holding channel messages, as bytes: the
// header, the track's name and tempo, the messages at their ticks, the end of the track.
// Writes no file itself and uses no running status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelbrin::midi {

struct MidiFileMessage {
    std::uint32_t tick;  // from the track's start
    std::uint32_t word;  // a channel message as a short-message word: status in bits 0-7
};

struct MidiFileTrack {
    std::uint16_t ticksPerQuarter = 480;            // 1..0x7FFF
    std::uint32_t microsecondsPerQuarter = 500000;  // the tempo, 1..0xFFFFFF
    std::string name;                               // empty: no name event
    std::vector<MidiFileMessage> messages;          // ticks never decreasing
    std::uint32_t endTick = 0;                      // the end of the track, at or after the last message
};

// The file's bytes. Channel messages take their status byte and one data byte (program
// change, channel pressure) or two; nothing else is written for them.
std::vector<std::uint8_t> standardMidiFileType0(const MidiFileTrack& track);

}  // namespace zelbrin::midi
