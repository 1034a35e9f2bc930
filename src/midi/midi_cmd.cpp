// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_cmd.h"

#include "midi/midi_bytes.h"

namespace zelbrin::midi {

namespace {
// Turns each call into a status and two data values for the port's SendShortMsg. The status is the
// message kind plus the channel, so 0xB0 on channel 3 gives 0xB3. A channel above 15 would spill
// into the kind: 0x90 + 16 is 0xA0, a key pressure.
std::int16_t statusOf(std::uint8_t base, std::int16_t channel) {
    return static_cast<std::int16_t>(base + channel);
}
}  // namespace

void MIDI_CMD::NoteOn(std::int16_t channel, std::int16_t note, std::int16_t velocity) {
    port_.SendShortMsg(statusOf(status::NoteOn, channel), note, velocity);
}

void MIDI_CMD::NoteOff(std::int16_t channel, std::int16_t note) {
    port_.SendShortMsg(statusOf(status::NoteOn, channel), note, 0);
}

void MIDI_CMD::ControlChange(std::int16_t channel, std::int16_t controller, std::int16_t value) {
    port_.SendShortMsg(statusOf(status::ControlChange, channel), controller, value);
}

void MIDI_CMD::ProgramChange(std::int16_t channel, std::int16_t bank, std::int16_t program) {
    ControlChange(channel, controller::BankSelect, bank);
    // A program change takes one data byte; the 0 only fills the last argument.
    port_.SendShortMsg(statusOf(status::ProgramChange, channel), program, 0);
}

}  // namespace zelbrin::midi
