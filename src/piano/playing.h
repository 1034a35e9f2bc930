// SPDX-License-Identifier: GPL-3.0-or-later
// How live playing sounds: the octave shift of the keys, the velocity, the channel and
// the two mouse options, with their ranges and steps; and the computer keys that change
// them. Toolkit-free. The defaults play as the piano always did: no shift, velocity 127,
// channel 0, neither option.
#pragma once

#include <array>
#include <cstdint>

namespace zelbrin::piano {

// Keys sound 12 * octave semitones from their own notes: -4..3 keeps all 32 keys
// within 5..120.
inline constexpr int LowestOctave = -4;
inline constexpr int HighestOctave = 3;

// The steps of the velocity keys and of the Keys menu, softest first.
inline constexpr std::array<std::int16_t, 8> VelocityLevels{16, 32, 48, 64, 80, 96, 112, 127};

struct Playing {
    int octave = 0;               // LowestOctave..HighestOctave
    std::int16_t velocity = 127;  // 1..127, of computer keys and mouse presses
    std::int16_t channel = 0;     // 0..15 (MIDI channels 1 to 16) of everything live
    // A mouse press takes its velocity from where it lands on the key: 1 at the key's
    // top edge to 127 at its bottom edge.
    bool velocityFromPosition = false;
    // With the button held, moving onto another key releases the note and plays that
    // key's.
    bool glide = false;
};

// The velocity level next to velocity in direction (+1 louder, -1 softer); velocity
// itself at either end. A velocity between levels steps to the nearest level that way.
constexpr std::int16_t steppedVelocity(std::int16_t velocity, int direction) {
    if (direction > 0) {
        for (const std::int16_t level : VelocityLevels)
            if (level > velocity) return level;
    } else {
        for (auto it = VelocityLevels.rbegin(); it != VelocityLevels.rend(); ++it)
            if (*it < velocity) return *it;
    }
    return velocity;
}

// Where a press lands on a key: y pixels below its top edge, of a key height pixels high.
// A height of 0 says nothing of the place.
struct KeyPoint {
    int y = 0;
    int height = 0;
};

// The velocity a press at point gives with velocityFromPosition: 1 at the top row,
// 127 at the bottom row, linear between and rounded; 1..127 also outside the key.
constexpr std::int16_t velocityAt(KeyPoint point) {
    if (point.height <= 1) return 127;
    const int last = point.height - 1;
    const int y = point.y < 0 ? 0 : (point.y > last ? last : point.y);
    return static_cast<std::int16_t>(1 + (126 * y + last / 2) / last);
}

// The computer keys that shape the playing rather than play a note: Space is the
// sustain pedal, Page Up and Page Down shift the octave, Up and Down step the
// velocity, Esc turns every note off.
enum class PlayingKey { None, Sustain, OctaveUp, OctaveDown, VelocityUp, VelocityDown, AllNotesOff };

// Told whenever the playing state or the sustain pedal changes, so the window can show it.
class PlayingObserver {
public:
    virtual ~PlayingObserver() = default;
    virtual void playingChanged() = 0;
};

}  // namespace zelbrin::piano
