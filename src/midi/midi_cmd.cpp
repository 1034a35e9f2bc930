#include "midi/midi_cmd.h"

namespace zelbrin::midi {

namespace {
constexpr std::int16_t NoteOnBase = 0x90;
constexpr std::int16_t ControlChangeBase = 0xB0;
constexpr std::int16_t ProgramChangeBase = 0xC0;
constexpr std::int16_t BankSelectController = 0;

std::int16_t statusOf(std::int16_t base, std::int16_t channel) {
    return static_cast<std::int16_t>(base + channel);
}
}  // namespace

void MIDI_CMD::NoteOn(std::int16_t channel, std::int16_t note, std::int16_t velocity) {
    port_.SendShortMsg(statusOf(NoteOnBase, channel), note, velocity);
}

void MIDI_CMD::NoteOff(std::int16_t channel, std::int16_t note) {
    port_.SendShortMsg(statusOf(NoteOnBase, channel), note, 0);
}

void MIDI_CMD::ControlChange(std::int16_t channel, std::int16_t controller, std::int16_t value) {
    port_.SendShortMsg(statusOf(ControlChangeBase, channel), controller, value);
}

void MIDI_CMD::ProgramChange(std::int16_t channel, std::int16_t bank, std::int16_t program) {
    ControlChange(channel, BankSelectController, bank);
    port_.SendShortMsg(statusOf(ProgramChangeBase, channel), program, 0);
}

}  // namespace zelbrin::midi
