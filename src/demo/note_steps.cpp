// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/note_steps.h"

#include "midi/midi_bytes.h"

namespace zelbrin::demo {

namespace {
std::int16_t noteOf(piano::KeyIndex k) {
    return static_cast<std::int16_t>(k + piano::BaseNote);
}
}  // namespace

void NoteSteps::playStep(std::span<const piano::KeyIndex> keys) {
    if (host_.DemoStop()) return;

    for (piano::KeyIndex k : keys) keys_.set(k, 1);
    // The keys show pressed before they sound.
    pump_.pumpEvents();
    if (halted()) return;
    for (piano::KeyIndex k : keys) {
        cmd_.NoteOn(midi::PlayChannel, noteOf(k), midi::PlayVelocity);
        // A box of a failed send may have held the exit, or the send ended the demo.
        if (halted()) return;
    }
    sleeper_.sleep(noteLength_);
    if (halted()) return;

    for (piano::KeyIndex k : keys) keys_.set(k, 0);
    pump_.pumpEvents();
    if (halted()) return;
    // A device switched inside that pump gets these note-offs: the step keeps no record
    // of where its note-ons went (the port turns off what sounded on the old one).
    for (piano::KeyIndex k : keys) {
        cmd_.NoteOff(midi::PlayChannel, noteOf(k));
        if (halted()) return;
    }
    sleeper_.sleep(noteGap_);
}

}  // namespace zelbrin::demo
