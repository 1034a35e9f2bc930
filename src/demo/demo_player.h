// SPDX-License-Identifier: GPL-3.0-or-later
// The demo frame: RunDemo plays one demo inside the handler of its menu item, and the
// two stop requests (the help label's click, the opening of the Demo menu) arrive here
// from inside the steps' event pumps. Holds Instrument, and NoteLength and NoteGap through
// its steps; the host window holds DemoStop and the piano DemoPlaying.
#pragma once

#include <cstdint>
#include <string>

#include "demo/demo_score.h"
#include "demo/demo_seams.h"
#include "demo/note_steps.h"
#include "midi/midi_cmd.h"
#include "piano/piano.h"

namespace zelbrin::demo {

class DemoPlayer {
public:
    DemoPlayer(piano::PressedKeys& keys, piano::Piano& piano, midi::MIDI_CMD& cmd, DemoHost& host,
               Sleeper& sleeper, EventPump& pump, RandomSource& random)
        : keys_(keys),
          piano_(piano),
          cmd_(cmd),
          host_(host),
          random_(random),
          steps_(keys, cmd, sleeper, pump, host) {}

    // Plays demo from start to end and returns when it is done: in full, or run through
    // at once after a stop (its setting instructions and program changes still take
    // effect). The Demo menu is away meanwhile; at the end it is back, every key shows
    // released, the default help text is back and the instrument list's program has
    // been sent again on the piano's channel (unless a send failed). After the host's exit it returns at
    // once, sending and showing nothing more.
    void RunDemo(const DemoDefinition& demo);

    // The help label's click, and the first step of the exit: DemoStop, then DemoPlaying off.
    void requestStop();
    // Opening the Demo menu: DemoStop only. A demo chosen from it clears it again.
    void onDemoMenuOpened() { host_.SetDemoStop(true); }

    bool DemoStop() const { return host_.DemoStop(); }
    std::int16_t Instrument() const { return instrument_; }
    std::int32_t NoteLength() const { return steps_.NoteLength(); }
    std::int32_t NoteGap() const { return steps_.NoteGap(); }

    // The help caption that demo shows while it plays (Random Voice: for the Instrument
    // drawn last): title line, instrument line and the stop hint, joined by CR LF.
    std::string helpCaption(const DemoDefinition& demo) const;

private:
    void run(const ScoreOp& op, const Tempo& tempo);
    std::int16_t drawInstrument();

    piano::PressedKeys& keys_;
    piano::Piano& piano_;
    midi::MIDI_CMD& cmd_;
    DemoHost& host_;
    RandomSource& random_;
    NoteSteps steps_;
    std::int16_t instrument_ = 0;
};

}  // namespace zelbrin::demo
