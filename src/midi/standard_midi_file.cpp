// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/standard_midi_file.h"

#include "midi/midi_bytes.h"

namespace zelbrin::midi {

namespace {

// Highest byte first, as the format wants its numbers: 6 goes out as 00 00 00 06.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// A variable-length quantity: seven bits a byte, highest first, every byte but the last
// with its top bit set.
void putVariable(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Five groups of seven bits hold any 32-bit value. They are filled lowest first and written in
    // reverse: 480 gives the groups 0x60 and 3, so the bytes 0x83 0x60.
    std::uint8_t groups[5];
    int count = 0;
    // Runs at least once, so that 0 still gives one byte.
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

// The caller must have put the event's delta time before this.
void putMeta(std::vector<std::uint8_t>& out, std::uint8_t type, const std::vector<std::uint8_t>& data) {
    out.push_back(0xFF);
    out.push_back(type);
    putVariable(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

int dataBytesOf(std::uint8_t statusByte) {
    return static_cast<int>(channelMessageLength(statusByte)) - 1;
}

}  // namespace

std::vector<std::uint8_t> standardMidiFileType0(const MidiFileTrack& track) {
    std::vector<std::uint8_t> events;
    if (!track.name.empty()) {
        events.push_back(0);
        putMeta(events, 0x03, std::vector<std::uint8_t>(track.name.begin(), track.name.end()));
    }
    events.push_back(0);
    const std::uint32_t tempo = track.microsecondsPerQuarter;
    // Three bytes hold the tempo, hence its limit of 0xFFFFFF: 500000 becomes 07 A1 20.
    putMeta(events, 0x51,
            {static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
             static_cast<std::uint8_t>(tempo)});

    std::uint32_t tick = 0;
    for (const MidiFileMessage& message : track.messages) {
        // Each message stores the gap since the one before: ticks 0, 480, 480 give 0, 480, 0. The
        // subtraction is unsigned, so a tick that went back would wrap to a huge gap.
        putVariable(events, message.tick - tick);
        tick = message.tick;
        const auto statusByte = static_cast<std::uint8_t>(message.word & 0xFF);
        events.push_back(statusByte);
        // A data byte with its top bit set would read as a status byte.
        events.push_back(static_cast<std::uint8_t>((message.word >> 8) & 0x7F));
        if (dataBytesOf(statusByte) == 2)
            events.push_back(static_cast<std::uint8_t>((message.word >> 16) & 0x7F));
    }
    putVariable(events, track.endTick - tick);
    putMeta(events, 0x2F, {});

    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd'};
    put32(file, 6);
    put16(file, 0);  // type 0: one track
    put16(file, 1);
    put16(file, track.ticksPerQuarter);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    // The length comes ahead of the events, which is why they are built in a buffer of their own
    // first.
    put32(file, static_cast<std::uint32_t>(events.size()));
    file.insert(file.end(), events.begin(), events.end());
    return file;
}

}  // namespace zelbrin::midi
