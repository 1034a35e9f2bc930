#include "piano/piano.h"

namespace zelbrin::piano {

void Piano::PressKey(KeyIndex k) {
    if (k == NoKey) return;
    if (keys_.value(k) == 1) return;
    keys_.set(k, 1);
    if (mouseMode_ == 1) return;
    cmd_.NoteOn(midi::PlayChannel, static_cast<std::int16_t>(CurrentKey() + BaseNote), midi::PlayVelocity);
}

void Piano::ReleaseKey(KeyIndex k) {
    if (k == NoKey) return;
    keys_.set(k, 0);
    if (mouseMode_ == 1) return;
    // From a mouse release, CurrentKey is the computer key looked up last (-1, note 52,
    // when its code was not in the table): a key event came between press and release.
    cmd_.NoteOff(midi::PlayChannel, static_cast<std::int16_t>(CurrentKey() + BaseNote));
}

void Piano::KeyDown(std::int16_t keyCode) {
    if (demoPlaying_) return;
    focus_.focusFirstKey();
    mouseMode_ = 0;
    PressKey(lookup_.KeyCodeToIndex(keyCode));
}

void Piano::KeyUp(std::int16_t keyCode) {
    if (demoPlaying_) return;
    mouseMode_ = 0;
    ReleaseKey(lookup_.KeyCodeToIndex(keyCode));
}

void Piano::MouseDown(KeyIndex index) {
    if (demoPlaying_) return;
    focus_.focusFirstKey();
    mouseMode_ = 1;
    PressKey(index);
    cmd_.NoteOn(midi::PlayChannel, static_cast<std::int16_t>(index + BaseNote), midi::PlayVelocity);
}

void Piano::MouseUp(KeyIndex index) {
    if (demoPlaying_) return;
    ReleaseKey(index);
    cmd_.NoteOff(midi::PlayChannel, static_cast<std::int16_t>(index + BaseNote));
}

}  // namespace zelbrin::piano
