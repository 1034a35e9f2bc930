// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a type-0 Standard MIDI File, checked against the file format itself: a
// reader that misreads a delta time or a message length loses every event after it.
#include "midi/standard_midi_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelbrin::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAreArray;

// The events of the track after the name and tempo (a track without a name).
Bytes eventsAfterTempo(const MidiFileTrack& track) {
    const Bytes file = standardMidiFileType0(track);
    // Header (14), track header (8), delta 0 + tempo (7).
    return Bytes(file.begin() + 14 + 8 + 7, file.end());
}

TEST(StandardMidiFile, HeaderTempoNameAndEndOfTrack) {
    MidiFileTrack track;
    track.ticksPerQuarter = 375;
    track.microsecondsPerQuarter = 375000;
    track.name = "Polka";
    track.endTick = 0;
    const Bytes expected{'M', 'T',  'h',  'd',  0,    0,    0,    6,   0,
                         0,   0,    1,    0x01, 0x77,                        // type 0, 1 track, 375
                         'M', 'T',  'r',  'k',  0,    0,    0,    20,        // 20 bytes of events
                         0,   0xFF, 0x03, 5,    'P',  'o',  'l',  'k', 'a',  // the name
                         0,   0xFF, 0x51, 3,    0x05, 0xB8, 0xD8,            // 375000 us a quarter
                         0,   0xFF, 0x2F, 0};
    EXPECT_THAT(standardMidiFileType0(track), ElementsAreArray(expected));
}

TEST(StandardMidiFile, ProgramChangesTakeOneDataByteAndNotesTwo) {
    MidiFileTrack track;
    track.messages = {{0, 0x0000B0}, {0, 0x000069C0}, {0, 0x7F4190}, {0, 0x3FD0}, {0, 0x004190}};
    track.endTick = 0;
    EXPECT_THAT(eventsAfterTempo(track),
                ElementsAreArray(Bytes{0, 0xB0, 0,    0, 0,    0xC0, 0x69, 0, 0x90, 0x41, 0x7F,
                                       0, 0xD0, 0x3F, 0, 0x90, 0x41, 0,    0, 0xFF, 0x2F, 0}));
}

// Delta times are variable-length quantities: seven bits a byte, the last byte's top bit
// clear. Each row is a gap before a note-on and the bytes it must take.
struct DeltaCase {
    std::uint32_t gap;
    Bytes encoded;
};

class DeltaTimes : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(DeltaTimes, AreVariableLengthQuantities) {
    MidiFileTrack track;
    track.messages = {{GetParam().gap, 0x7F3C90}};
    track.endTick = GetParam().gap;
    Bytes expected = GetParam().encoded;
    expected.insert(expected.end(), {0x90, 0x3C, 0x7F, 0, 0xFF, 0x2F, 0});
    EXPECT_THAT(eventsAfterTempo(track), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Boundaries, DeltaTimes,
                         ::testing::Values(DeltaCase{0, {0x00}}, DeltaCase{127, {0x7F}},
                                           DeltaCase{128, {0x81, 0x00}}, DeltaCase{1800, {0x8E, 0x08}},
                                           DeltaCase{16383, {0xFF, 0x7F}},
                                           DeltaCase{16384, {0x81, 0x80, 0x00}},
                                           DeltaCase{0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}));

TEST(StandardMidiFile, DeltasAreFromTheEventBeforeAndTheEndFromTheLastMessage) {
    MidiFileTrack track;
    track.messages = {{0, 0x7F3C90}, {187, 0x003C90}, {187, 0x7F3E90}, {935, 0x003E90}};
    track.endTick = 1122;
    EXPECT_THAT(eventsAfterTempo(track),
                ElementsAreArray(Bytes{0,    0x90, 0x3C, 0x7F, 0x81, 0x3B, 0x90, 0x3C, 0,    0,    0x90, 0x3E,
                                       0x7F, 0x85, 0x6C, 0x90, 0x3E, 0,    0x81, 0x3B, 0xFF, 0x2F, 0}));
}

TEST(StandardMidiFile, TrackLengthCountsEveryEventByte) {
    MidiFileTrack track;
    for (std::uint32_t i = 0; i < 300; ++i) track.messages.push_back({i * 200, 0x7F3C90});
    track.endTick = 300 * 200;
    const Bytes file = standardMidiFileType0(track);
    const std::uint32_t length = (std::uint32_t{file[18]} << 24) | (std::uint32_t{file[19]} << 16) |
                                 (std::uint32_t{file[20]} << 8) | file[21];
    EXPECT_EQ(length, file.size() - 22);
}

}  // namespace
}  // namespace zelbrin::midi
