// SPDX-License-Identifier: GPL-3.0-or-later
// What arrives at the MIDI input, played on the window's thread. A note-on of a note of
// the keys (53..84), on any channel and with any velocity but 0, shows its key held by
// the input; its note-off (0x80, or a note-on of velocity 0), All Notes Off or All
// Sound Off on its channel, or the input's source going away lets it go. A key held on
// several channels shows pressed until all have let go; the piano's own playing holds
// keys apart from the input (see PressedKeys). With the pass-through on, every channel
// message goes on to the open device as it came, and a source that goes gets the
// note-offs of the notes it left sounding there. What is no well-formed channel message
// (a data byte over 0x7F, a status byte missing, a length wrong for its status, a system
// message, real-time bytes among them) is dropped as it arrives, counted: it neither
// lights a key nor reaches the device, so it brings no box. Toolkit-free.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "midi/midi_out.h"
#include "midi/services/midi_input_services.h"
#include "piano/pressed_keys.h"

namespace zelbrin::piano {

class InputPlayer {
public:
    // keys and port must outlive this.
    InputPlayer(PressedKeys& keys, midi::MIDI_OUT& port) : keys_(keys), port_(port) {}

    // On unless turned off.
    void setPassThrough(bool on) { passThrough_ = on; }
    bool passThrough() const { return passThrough_; }

    void play(const midi::InputEvent& event);
    // Messages dropped by play as no well-formed channel message, since this was made.
    std::uint64_t droppedMessages() const { return dropped_; }

    // The piano's octave shift (LowestOctave..HighestOctave), 0 until set: from now on
    // each note held shows on the key that plays it at that shift (note - 53 - 12 * shift),
    // none where no key does, and so do the notes that arrive.
    void setOctave(int octave);

    // Whether the input holds that note (0..127) on that channel (0..15).
    bool holds(int channel, int note) const {
        return held_.at(static_cast<std::size_t>(channel)).test(static_cast<std::size_t>(note));
    }

private:
    void setHeld(std::uint8_t channel, std::uint8_t note, bool held);
    void letGoOf(std::uint8_t channel);
    void sourceGone();

    PressedKeys& keys_;
    midi::MIDI_OUT& port_;
    bool passThrough_ = true;
    int octave_ = 0;
    std::array<std::bitset<128>, 16> held_{};
    std::uint64_t dropped_ = 0;
};

}  // namespace zelbrin::piano
