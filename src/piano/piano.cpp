// SPDX-License-Identifier: GPL-3.0-or-later
#include "piano/piano.h"

#include <algorithm>
#include <utility>

namespace zelbrin::piano {

namespace {
// Turns computer-key and mouse events into shown keys and MIDI notes. The handlers set mouseMode_
// first, since PressKey and ReleaseKey read it: at 0 they send the note of the key looked up last,
// at 1 they only change the key's look and the mouse handlers send the note. Each press stores the
// channel and note it sent, so its release can match them after an octave or channel change. The
// setters clamp the playing state and report changes to the observer.
constexpr std::int16_t SustainOn = 127;
}

// Key 7 at octave 1 gives 7 + 53 + 12 = 72. Over the clamped octaves the keys span 0 + 53 - 48 = 5
// to 31 + 53 + 36 = 120, inside MIDI's 0..127.
Piano::Sounding Piano::playedNow(KeyIndex k) const {
    return {playing_.channel, static_cast<std::int16_t>(k + BaseNote + 12 * playing_.octave)};
}

void Piano::PressKey(KeyIndex k) {
    if (k == NoKey) return;
    // This reads the piano's own hold only, so a key shown pressed just by the MIDI input still
    // plays.
    if (keys_.value(k) == 1) return;
    keys_.set(k, 1);
    if (mouseMode_ == 1) return;
    const KeyIndex current = CurrentKey();
    const Sounding sound = playedNow(current);
    cmd_.NoteOn(sound.channel, sound.note, playing_.velocity);
    if (current != NoKey) keyNotes_[static_cast<std::size_t>(current)] = sound;
}

void Piano::ReleaseKey(KeyIndex k) {
    if (k == NoKey) return;
    keys_.set(k, 0);
    if (mouseMode_ == 1) return;
    // From a mouse release, CurrentKey is the computer key looked up last (-1, note 52,
    // when its code was not in the table): a key event came between press and release.
    const KeyIndex current = CurrentKey();
    Sounding sound = playedNow(current);
    if (current != NoKey) {
        // The stored note is used once and then cleared, so a second release without a press falls
        // back to the note computed from the present octave and channel.
        std::optional<Sounding>& pressed = keyNotes_[static_cast<std::size_t>(current)];
        if (pressed) sound = *pressed;
        pressed.reset();
    }
    cmd_.NoteOff(sound.channel, sound.note);
}

void Piano::KeyDown(std::int16_t keyCode) {
    if (demoPlaying_) return;
    focus_.focusFirstKey();
    mouseMode_ = 0;
    // The lookup also sets CurrentKey, which PressKey reads to choose the note.
    PressKey(lookup_.KeyCodeToIndex(keyCode));
}

void Piano::KeyUp(std::int16_t keyCode) {
    if (demoPlaying_) return;
    mouseMode_ = 0;
    ReleaseKey(lookup_.KeyCodeToIndex(keyCode));
}

void Piano::MouseDown(KeyIndex index, KeyPoint where) {
    if (demoPlaying_) return;
    focus_.focusFirstKey();
    mouseMode_ = 1;
    PressKey(index);
    const Sounding sound = playedNow(index);
    // A height of 0 carries no place, so the set velocity applies. With height 101 and y 50,
    // velocityAt gives 1 + (6300 + 50) / 100 = 64.
    const std::int16_t velocity =
        playing_.velocityFromPosition && where.height > 0 ? velocityAt(where) : playing_.velocity;
    cmd_.NoteOn(sound.channel, sound.note, velocity);
    mouseKey_ = index;
    mouseNote_ = sound;
}

void Piano::MouseUp(KeyIndex index) {
    // The hold is over either way: a release ignored under the demo lock leaves no key
    // for a later release to end.
    const KeyIndex mouseKey = std::exchange(mouseKey_, NoKey);
    const std::optional<Sounding> mouseNote = std::exchange(mouseNote_, std::nullopt);
    if (demoPlaying_) return;
    // The release reaches the key where the press began; a glide has moved on since.
    const KeyIndex held = mouseKey != NoKey ? mouseKey : index;
    ReleaseKey(held);
    // Without a stored press, the note is worked out from the key and the present playing state.
    const Sounding sound = mouseNote.value_or(playedNow(held));
    cmd_.NoteOff(sound.channel, sound.note);
}

void Piano::MouseGlide(KeyIndex to, KeyPoint where) {
    if (demoPlaying_ || !playing_.glide || mouseKey_ == NoKey || to == NoKey || to == mouseKey_) return;
    // The release must come first, because MouseDown overwrites the held key and its note.
    MouseUp(mouseKey_);
    MouseDown(to, where);
}

void Piano::PlayingKeyDown(PlayingKey key) {
    if (demoPlaying_) return;
    switch (key) {
        case PlayingKey::None:
            break;
        case PlayingKey::Sustain:
            SustainDown();
            break;
        case PlayingKey::OctaveUp:
            ShiftOctave(1);
            break;
        case PlayingKey::OctaveDown:
            ShiftOctave(-1);
            break;
        case PlayingKey::VelocityUp:
            StepVelocity(1);
            break;
        case PlayingKey::VelocityDown:
            StepVelocity(-1);
            break;
        case PlayingKey::AllNotesOff:
            AllNotesOff();
            break;
    }
}

void Piano::PlayingKeyUp(PlayingKey key) {
    if (key == PlayingKey::Sustain) SustainUp();
}

void Piano::SetPlaying(const Playing& playing) {
    // Each setter reports its own change, so an observer called midway sees later parts still old.
    SetOctave(playing.octave);
    SetVelocity(playing.velocity);
    SetChannel(playing.channel);
    SetVelocityFromPosition(playing.velocityFromPosition);
    SetGlide(playing.glide);
}

void Piano::SetOctave(int octave) {
    // A shift past either end clamps back to the same value, and update then tells no one.
    update(playing_.octave, std::clamp(octave, LowestOctave, HighestOctave));
}

void Piano::SetVelocity(std::int16_t velocity) {
    // The floor is 1 because MIDI treats a note-on with velocity 0 as a note-off.
    update(playing_.velocity, std::clamp<std::int16_t>(velocity, 1, 127));
}

void Piano::SetChannel(std::int16_t channel) {
    update(playing_.channel, std::clamp<std::int16_t>(channel, 0, 15));
}

void Piano::SetVelocityFromPosition(bool on) {
    update(playing_.velocityFromPosition, on);
}

void Piano::SetGlide(bool on) {
    update(playing_.glide, on);
}

void Piano::SustainDown() {
    if (sustainChannel_) return;
    // Remembering the channel lets the pedal come up where it went down, even after SetChannel.
    sustainChannel_ = playing_.channel;
    cmd_.ControlChange(playing_.channel, midi::controller::Sustain, SustainOn);
    changed();
}

void Piano::SustainUp() {
    if (!sustainChannel_) return;
    const std::int16_t channel = *sustainChannel_;
    // Lifted before the send, so that what a refused send's box lets run finds it up.
    sustainChannel_.reset();
    cmd_.ControlChange(channel, midi::controller::Sustain, 0);
    changed();
}

void Piano::AllNotesOff() {
    const midi::MIDI_OUT& port = cmd_.port();
    for (std::int16_t channel = 0; channel < 16; ++channel) {
        for (std::int16_t note = 0; note < 128; ++note) {
            if (port.isSounding(channel, note)) cmd_.NoteOff(channel, note);
        }
    }
    // With the pedal down on channel 2 and playing on 5, SustainUp lifts it on 2 first. On the
    // same channel, the controller message below does the lifting.
    if (sustainChannel_ && *sustainChannel_ != playing_.channel) SustainUp();
    sustainChannel_.reset();
    cmd_.ControlChange(playing_.channel, midi::controller::Sustain, 0);
    cmd_.ControlChange(playing_.channel, midi::controller::AllNotesOff, 0);
    changed();
}

void Piano::changed() {
    if (observer_ != nullptr) observer_->playingChanged();
}

}  // namespace zelbrin::piano
