// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI_CMD: the channel-voice messages the program sends. Holds no state and checks no
// argument: callers keep channels within 0..15 and data bytes within 0..127.
#pragma once

#include <cstdint>

#include "midi/midi_out.h"

namespace zelbrin::midi {

class MIDI_CMD {
public:
    explicit MIDI_CMD(MIDI_OUT& port) : port_(port) {}

    void NoteOn(std::int16_t channel, std::int16_t note, std::int16_t velocity);
    // A note-on with velocity 0; status 0x80 is never sent.
    void NoteOff(std::int16_t channel, std::int16_t note);
    void ControlChange(std::int16_t channel, std::int16_t controller, std::int16_t value);
    // Bank select (controller 0) with bank, then the program change; the program change
    // is sent even when the bank select was refused.
    void ProgramChange(std::int16_t channel, std::int16_t bank, std::int16_t program);

    MIDI_OUT& port() const { return port_; }

private:
    MIDI_OUT& port_;
};

}  // namespace zelbrin::midi
