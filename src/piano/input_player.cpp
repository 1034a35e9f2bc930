// SPDX-License-Identifier: GPL-3.0-or-later
#include "piano/input_player.h"

#include "midi/midi_bytes.h"

namespace zelbrin::piano {

namespace {

// Whether event is a channel message whole (see midi::isWholeChannelMessage): the
// sender's bytes as they arrived, which a real input may hand on whatever they are.
bool isChannelMessage(const midi::InputEvent& event) {
    return midi::isWholeChannelMessage(event.bytes.data(), event.size);
}

}  // namespace

void InputPlayer::play(const midi::InputEvent& event) {
    // Comes before the check of the bytes, so that a source going away is not counted as a dropped
    // message.
    if (event.kind == midi::InputEvent::Kind::SourceGone) return sourceGone();
    if (!isChannelMessage(event)) {
        ++dropped_;
        return;
    }
    using namespace midi;
    const std::uint8_t kind = event.status() & status::KindMask;
    const std::uint8_t channel = event.status() & status::ChannelMask;
    if (kind == status::NoteOn || kind == status::NoteOff) {
        setHeld(channel, event.data1(), kind == status::NoteOn && event.data2() != 0);
    } else if (kind == status::ControlChange &&
               (event.data1() == controller::AllNotesOff || event.data1() == controller::AllSoundOff)) {
        letGoOf(channel);
    }
    if (passThrough_) port_.SendInputMsg(event.status(), event.data1(), event.data2());
}

void InputPlayer::setHeld(std::uint8_t channel, std::uint8_t note, bool held) {
    // The bitset throws for a position past 127.
    if (note > 127) return;
    // Recorded before the key is looked for: a note outside the keys now may show on one after
    // setOctave, and sourceGone must find it.
    held_[channel].set(note, held);
    // Note 60 is key 7 at shift 0; at shift 1 it gives -5, which is no key.
    const int key = note - BaseNote - 12 * octave_;
    if (key < 0 || key >= KeyCount) return;
    bool anyChannel = false;
    for (const std::bitset<128>& notes : held_) anyChannel = anyChannel || notes.test(note);
    keys_.set(static_cast<KeyIndex>(key), KeySource::MidiInput, anyChannel);
}

// The notes in held_ stay as they are; each key is worked out anew from the note it plays at the
// new shift.
void InputPlayer::setOctave(int octave) {
    if (octave == octave_) return;
    octave_ = octave;
    for (KeyIndex k = 0; k < KeyCount; ++k) {
        // Must stay within 0..127, or the bitset's test throws. Shifts from -4 (key 0 is note 5)
        // to 3 (key 31 is note 120) do.
        const std::size_t note = static_cast<std::size_t>(k + BaseNote + 12 * octave_);
        bool anyChannel = false;
        for (const std::bitset<128>& notes : held_) anyChannel = anyChannel || notes.test(note);
        if (anyChannel != keys_.holds(k, KeySource::MidiInput))
            keys_.set(k, KeySource::MidiInput, anyChannel);
    }
}

// Goes through setHeld, so a key that another channel holds stays pressed. Sends nothing: play
// passes on the message itself.
void InputPlayer::letGoOf(std::uint8_t channel) {
    for (std::uint8_t note = 0; note < 128; ++note) {
        if (held_[channel].test(note)) setHeld(channel, note, false);
    }
}

// Covers notes outside the keys too, since those also went to the device.
void InputPlayer::sourceGone() {
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        for (std::uint8_t note = 0; note < 128; ++note) {
            if (!held_[channel].test(note)) continue;
            setHeld(channel, note, false);
            // What it left sounding is turned off as the program turns off its own notes.
            if (passThrough_)
                port_.SendInputMsg(static_cast<std::uint8_t>(midi::status::NoteOn | channel), note, 0);
        }
    }
}

}  // namespace zelbrin::piano
