// SPDX-License-Identifier: GPL-3.0-or-later
// The timed note steps of a demo: light one to three keys, let the window catch up, sound
// them for NoteLength, unlight, catch up again, silence them and stay silent for NoteGap.
// The keys are set directly in the pressed state, never through the press logic, so
// CurrentKey and MouseMode stay as they are. No elapsed time is measured: a step lasts
// its two sleeps plus the time of its pumps and sends.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "demo/demo_seams.h"
#include "midi/midi_cmd.h"
#include "piano/pressed_keys.h"

namespace zelbrin::demo {

class NoteSteps {
public:
    NoteSteps(piano::PressedKeys& keys, midi::MIDI_CMD& cmd, Sleeper& sleeper, EventPump& pump,
              const DemoHost& host)
        : keys_(keys), cmd_(cmd), sleeper_(sleeper), pump_(pump), host_(host) {}

    // Keys 0..31, played in argument order (chords list their highest key first).
    void PlayNote(piano::KeyIndex k) { playStep({k}); }
    void PlayChord2(piano::KeyIndex k1, piano::KeyIndex k2) { playStep({k1, k2}); }
    void PlayChord3(piano::KeyIndex k1, piano::KeyIndex k2, piano::KeyIndex k3) { playStep({k1, k2, k3}); }

    // The one step behind the three. The host's DemoStop is read once, at entry: a stop
    // handled in one of the step's own pumps lets it finish in full. When the step is
    // halted (the host's exit, or a failed send of the demo's run, see halted()) after a
    // pump, a send or a sleep, it returns at once without another send or sleep.
    void playStep(std::span<const piano::KeyIndex> keys);
    void playStep(std::initializer_list<piano::KeyIndex> keys) {
        playStep(std::span(keys.begin(), keys.size()));
    }

    // The exit has begun or a send of the demo's paced run has failed: nothing more may
    // be sent or slept.
    bool halted() const { return host_.exiting() || cmd_.port().PacedRunFailed(); }

    // Milliseconds; a gap never set is 0.
    std::int32_t NoteLength() const { return noteLength_; }
    void SetNoteLength(std::int32_t ms) { noteLength_ = ms; }
    std::int32_t NoteGap() const { return noteGap_; }
    void SetNoteGap(std::int32_t ms) { noteGap_ = ms; }

private:
    piano::PressedKeys& keys_;
    midi::MIDI_CMD& cmd_;
    Sleeper& sleeper_;
    EventPump& pump_;
    const DemoHost& host_;
    std::int32_t noteLength_ = 0;
    std::int32_t noteGap_ = 0;
};

}  // namespace zelbrin::demo
