// Live playing: key-downs and key-ups of the computer keyboard and mouse presses and
// releases on the keys become key looks and notes on channel 0, velocity 127. The demo
// lock (DemoPlaying) mutes all four key handlers; the list handlers only hand the focus
// back to the piano. Toolkit-free: the widgets forward their events here.
#pragma once

#include <cstdint>

#include "midi/midi_bytes.h"
#include "midi/midi_cmd.h"
#include "piano/key_focus.h"
#include "piano/key_map.h"
#include "piano/pressed_keys.h"

namespace zelbrin::piano {

class Piano {
public:
    // keys and focus must outlive the piano.
    Piano(PressedKeys& keys, KeyFocus& focus, midi::MIDI_CMD& cmd) : keys_(keys), focus_(focus), cmd_(cmd) {}

    // Shows k pressed; unless MouseMode is 1, sounds CurrentKey's note. Does nothing for
    // -1 or a key that already shows pressed (so auto-repeat sounds a held key once).
    void PressKey(KeyIndex k);
    // Shows k released; unless MouseMode is 1, silences CurrentKey's note. Nothing for -1.
    void ReleaseKey(KeyIndex k);

    // The key array's handlers. Only the key code decides which key plays, never the
    // control that received the event; any mouse button plays.
    void KeyDown(std::int16_t keyCode);
    void KeyUp(std::int16_t keyCode);
    void MouseDown(KeyIndex index);
    void MouseUp(KeyIndex index);

    // KeyDown and MouseDown of either list: the focus goes straight back to key 0,
    // whether or not a demo plays.
    void ListKeyDown() { focus_.focusFirstKey(); }
    void ListMouseDown() { focus_.focusFirstKey(); }

    KeyIndex CurrentKey() const { return lookup_.CurrentKey(); }
    KeyIndex KeyCodeToIndex(std::int16_t keyCode) { return lookup_.KeyCodeToIndex(keyCode); }
    std::int16_t MouseMode() const { return mouseMode_; }

    bool DemoPlaying() const { return demoPlaying_; }
    void SetDemoPlaying(bool playing) { demoPlaying_ = playing; }

private:
    PressedKeys& keys_;
    KeyFocus& focus_;
    midi::MIDI_CMD& cmd_;
    KeyLookup lookup_;
    std::int16_t mouseMode_ = 0;
    bool demoPlaying_ = false;
};

}  // namespace zelbrin::piano
