// SPDX-License-Identifier: GPL-3.0-or-later
// A recorded demo as a Standard MIDI File of type 0: one tick is one millisecond (a
// quarter note of the demo's tempo is its QuarterNote ticks, at QuarterNote milliseconds
// a quarter), so every message keeps its time exactly and the beats fall on the score's.
#pragma once

#include <cstdint>
#include <vector>

#include "demo/demo_recording.h"
#include "midi/standard_midi_file.h"

namespace zelbrin::demo {

// The track: named by the demo's title, ending when the demo's last gap ends.
midi::MidiFileTrack demoMidiTrack(const DemoRecording& recording);
std::vector<std::uint8_t> demoMidiFile(const DemoRecording& recording);

}  // namespace zelbrin::demo
