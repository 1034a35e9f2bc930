// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/demo_player.h"

#include <cmath>

#include "midi/midi_bytes.h"

namespace zelbrin::demo {

void DemoPlayer::RunDemo(const DemoDefinition& demo) {
    if (demo.randomProgram) instrument_ = drawInstrument();
    host_.setHelpCaption(helpCaption(demo));
    const Tempo tempo = Tempo::fromWholeNote(demo.wholeNote);
    host_.SetDemoStop(false);
    host_.setDemoMenuAvailable(false);
    piano_.SetDemoPlaying(true);
    // The demo paces its own sends: its first failed send ends it, rather than every
    // later one bringing up a box of its own.
    midi::MIDI_OUT& port = cmd_.port();
    port.BeginPacedRun();
    if (!demo.randomProgram) instrument_ = demo.startingProgram;
    cmd_.ProgramChange(midi::PlayChannel, midi::PlayBank, instrument_);

    for (const ScoreOp& op : demo.score) {
        // The exit ran inside one of the step's pumps or boxes: the window is going, so
        // nothing further may be sent (no run-through program change) or shown.
        if (host_.exiting()) {
            port.EndPacedRun();
            return;
        }
        // A failed send stops the demo as the help label's click does, but the rest of
        // the score is not run through: nothing more goes to a device that has failed.
        if (port.PacedRunFailed()) {
            requestStop();
            break;
        }
        run(op, tempo);
    }
    // The demo's programs are left on its channel; the list's goes back on the piano's
    // channel, to a device that still takes what is sent.
    const std::int16_t chosen = host_.chosenInstrument();
    if (!host_.exiting() && !port.PacedRunFailed() && chosen >= 0)
        cmd_.ProgramChange(piano_.playing().channel, midi::PlayBank, chosen);
    port.EndPacedRun();
    if (host_.exiting()) return;

    piano_.SetDemoPlaying(false);
    host_.setDemoMenuAvailable(true);
    for (piano::KeyIndex k = 0; k < piano::KeyCount; ++k) keys_.set(k, 0);
    host_.ShowHelp();
}

void DemoPlayer::requestStop() {
    host_.SetDemoStop(true);
    piano_.SetDemoPlaying(false);
}

std::string DemoPlayer::helpCaption(const DemoDefinition& demo) const {
    std::string instrumentLine = demo.instrumentLine;
    if (demo.randomProgram) instrumentLine += host_.instrumentListText(instrument_);
    return std::string(demo.titleLine) + "\r\n" + instrumentLine + "\r\n" + "CLICK HERE TO STOP DEMO";
}

void DemoPlayer::run(const ScoreOp& op, const Tempo& tempo) {
    switch (op.kind) {
        case OpKind::SetLength:
            steps_.SetNoteLength(op.duration.milliseconds(tempo));
            break;
        case OpKind::SetGap:
            steps_.SetNoteGap(op.duration.milliseconds(tempo));
            break;
        case OpKind::SetInstrument:
            instrument_ = op.program;
            break;
        case OpKind::SetProgram:
            cmd_.ProgramChange(midi::PlayChannel, midi::PlayBank,
                               op.program == ScoreOp::UseInstrument ? instrument_ : op.program);
            break;
        case OpKind::Note:
        case OpKind::Chord2:
        case OpKind::Chord3:
            steps_.playStep(op.stepKeys());
            break;
    }
}

std::int16_t DemoPlayer::drawInstrument() {
    random_.reseedFromClock();
    const float r = random_.next();
    // The product is taken in single precision, as the draw is: the largest r below 1
    // still gives 126, so program 127 is never drawn.
    const float scaled = r * 127.0f;
    return static_cast<std::int16_t>(std::trunc(scaled));
}

}  // namespace zelbrin::demo
