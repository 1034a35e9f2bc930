// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/demo_midi_file.h"

namespace zelbrin::demo {

midi::MidiFileTrack demoMidiTrack(const DemoRecording& recording) {
    midi::MidiFileTrack track;
    // The scores' QuarterNote lies between 1 and 0x7FFF ms (a 16-bit WholeNote / 4).
    track.ticksPerQuarter = static_cast<std::uint16_t>(recording.tempo.QuarterNote);
    // With a whole note of 1500 the quarter is 375 ms: 375 ticks over 375000 microseconds, so a
    // tick lasts 1000 microseconds.
    track.microsecondsPerQuarter = static_cast<std::uint32_t>(recording.tempo.QuarterNote) * 1000u;
    track.name = recording.title;
    track.messages.reserve(recording.messages.size());
    for (const TimedMessage& message : recording.messages)
        track.messages.push_back({static_cast<std::uint32_t>(message.ms), message.word});
    // Taken from the sum of the sleeps and not from the last message, so the silence after the
    // final release stays in the track.
    track.endTick = static_cast<std::uint32_t>(recording.durationMs);
    return track;
}

std::vector<std::uint8_t> demoMidiFile(const DemoRecording& recording) {
    return midi::standardMidiFileType0(demoMidiTrack(recording));
}

}  // namespace zelbrin::demo
