// SPDX-License-Identifier: GPL-3.0-or-later
// Live playing: key-downs and key-ups of the computer keyboard and mouse presses and
// releases on the keys become key looks and notes, shaped by the playing state (octave,
// velocity, channel, the mouse options) and the sustain pedal, which live here too. The
// defaults play on channel 0 with velocity 127, as the piano always did. The demo lock
// (DemoPlaying) mutes the key and mouse handlers and the playing keys; the list
// handlers only hand the focus back to the piano. Toolkit-free: the widgets forward
// their events here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "midi/midi_bytes.h"
#include "midi/midi_cmd.h"
#include "piano/key_focus.h"
#include "piano/key_map.h"
#include "piano/playing.h"
#include "piano/pressed_keys.h"

namespace zelbrin::piano {

class Piano {
public:
    // keys and focus must outlive the piano.
    Piano(PressedKeys& keys, KeyFocus& focus, midi::MIDI_CMD& cmd) : keys_(keys), focus_(focus), cmd_(cmd) {}

    // Shows k pressed; unless MouseMode is 1, sounds CurrentKey's note. Does nothing for
    // -1 or a key that already shows pressed (so auto-repeat sounds a held key once).
    void PressKey(KeyIndex k);
    // Shows k released; unless MouseMode is 1, silences CurrentKey's note: the note its
    // press sounded (on that press's channel, whatever the octave and channel are now),
    // else the note it plays now. Nothing for -1.
    void ReleaseKey(KeyIndex k);

    // The key array's handlers. Only the key code decides which key plays, never the
    // control that received the event; any mouse button plays. A mouse release ends the
    // note of the key the mouse holds (the one pressed, or the one glided onto).
    void KeyDown(std::int16_t keyCode);
    void KeyUp(std::int16_t keyCode);
    void MouseDown(KeyIndex index, KeyPoint where = {});
    void MouseUp(KeyIndex index);
    // The mouse, its button held, is over key to (-1: over no key). With glide on, a
    // move onto another key than the one the mouse holds releases that one, as MouseUp,
    // and presses to, as MouseDown. Nothing otherwise.
    void MouseGlide(KeyIndex to, KeyPoint where = {});

    // KeyDown and MouseDown of either list: the focus goes straight back to key 0,
    // whether or not a demo plays.
    void ListKeyDown() { focus_.focusFirstKey(); }
    void ListMouseDown() { focus_.focusFirstKey(); }

    // A playing key pressed or released, wherever the focus is. Presses do nothing while a
    // demo plays; the sustain pedal's release always lifts it, so it never sticks.
    void PlayingKeyDown(PlayingKey key);
    void PlayingKeyUp(PlayingKey key);

    const Playing& playing() const { return playing_; }
    // Start-up's state (the command line's); values outside their ranges are brought in.
    void SetPlaying(const Playing& playing);
    // Each clamps to its range and tells the observer; a held key keeps its note.
    void SetOctave(int octave);
    void ShiftOctave(int by) { SetOctave(playing_.octave + by); }
    void SetVelocity(std::int16_t velocity);
    void StepVelocity(int direction) { SetVelocity(steppedVelocity(playing_.velocity, direction)); }
    void SetChannel(std::int16_t channel);
    void SetVelocityFromPosition(bool on);
    void SetGlide(bool on);

    // The sustain pedal: controller 64, value 127 once when it goes down and 0 once when
    // it comes up, on the channel it went down on. Down while down, or up while up, sends
    // nothing.
    bool Sustained() const { return sustainChannel_.has_value(); }
    void SustainDown();
    void SustainUp();
    void ToggleSustain() { Sustained() ? SustainUp() : SustainDown(); }

    // A note-off for every note sounding on the open device (of any channel and any
    // source), the pedal lifted, then controller 64 value 0 and All Notes Off (123) on
    // the playing channel.
    void AllNotesOff();

    void setObserver(PlayingObserver* observer) { observer_ = observer; }

    KeyIndex CurrentKey() const { return lookup_.CurrentKey(); }
    KeyIndex KeyCodeToIndex(std::int16_t keyCode) { return lookup_.KeyCodeToIndex(keyCode); }
    std::int16_t MouseMode() const { return mouseMode_; }

    bool DemoPlaying() const { return demoPlaying_; }
    void SetDemoPlaying(bool playing) { demoPlaying_ = playing; }

private:
    struct Sounding {
        std::int16_t channel;
        std::int16_t note;
    };
    // The note key k (-1 included, for note 52 and its octaves) plays now, on the channel now.
    Sounding playedNow(KeyIndex k) const;
    void changed();
    // Sets a part of the playing state, telling the observer when it changes.
    template <typename T>
    void update(T& part, T value) {
        if (part == value) return;
        part = value;
        changed();
    }

    PressedKeys& keys_;
    KeyFocus& focus_;
    midi::MIDI_CMD& cmd_;
    KeyLookup lookup_;
    std::int16_t mouseMode_ = 0;
    bool demoPlaying_ = false;

    Playing playing_;
    PlayingObserver* observer_ = nullptr;
    // What each key's last computer-key press sounded, until its release sends it.
    std::array<std::optional<Sounding>, KeyCount> keyNotes_{};
    // The key the mouse holds and the note its press sounded.
    KeyIndex mouseKey_ = NoKey;
    std::optional<Sounding> mouseNote_;
    std::optional<std::int16_t> sustainChannel_;
};

}  // namespace zelbrin::piano
