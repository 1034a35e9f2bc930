// SPDX-License-Identifier: GPL-3.0-or-later
// A beer-hall polka of our own in F major, in 2/4: the tune on top of accordion chords
// (two or three keys a step), four eight-bar phrases each closing on a chord held for
// seven eighths and a breath. The third phrase turns to B flat through F7 and stops dead
// for a beat before it swings back. Polka and Random Voice both play it.
#include "demo/demo_scores.h"
#include "demo/pitches.h"

namespace zelbrin::demo {

namespace {
using namespace pitch;

// clang-format off
constexpr ScoreOp Score[] = {
    // pick-up
    SetLength(EighthNote),      Note(F4),
                                Note(G4),

    // Phrase 1, F to C
    SetLength(EighthNote * 3),  Chord3(A4, F4, C4),     // bar 1, F
    SetLength(EighthNote),      Chord2(Bb4, G4),
    SetLength(HalfNote),        Chord3(C5, A4, F4),     // bar 2
    SetLength(EighthNote * 3),  Chord3(D5, Bb4, F4),    // bar 3, B flat
    SetLength(EighthNote),      Chord2(C5, A4),
    SetLength(HalfNote),        Chord3(A4, F4, C4),     // bar 4, F
    SetLength(EighthNote),      Chord3(G4, E4, C4),     // bar 5, C
                                Chord2(A4, F4),
    SetLength(QuarterNote),     Chord3(Bb4, G4, E4),
    SetLength(EighthNote),      Chord3(C5, G4, E4),     // bar 6
                                Chord2(Bb4, G4),
    SetLength(QuarterNote),     Chord3(A4, F4, C4),
    SetLength(EighthNote * 7),  SetGap(EighthNote), Chord3(G4, E4, C4), SetGap(0),  // bars 7-8, C

    // Phrase 2, C7 back to F
    SetLength(EighthNote * 3),  Chord3(G4, E4, C4),     // bar 9, C7
    SetLength(EighthNote),      Chord2(A4, F4),
    SetLength(HalfNote),        Chord3(Bb4, G4, E4),    // bar 10
    SetLength(EighthNote * 3),  Chord3(C5, Bb4, E4),    // bar 11
    SetLength(EighthNote),      Chord2(Bb4, G4),
    SetLength(HalfNote),        Chord3(G4, E4, C4),     // bar 12
    SetLength(EighthNote),      Chord3(A4, F4, C4),     // bar 13, F
                                Chord2(Bb4, F4),
    SetLength(QuarterNote),     Chord3(C5, A4, F4),
    SetLength(EighthNote),      Chord3(D5, Bb4, F4),    // bar 14
                                Chord3(Bb4, G4, E4),
    SetLength(QuarterNote),     Chord3(G4, E4, C4),
    SetLength(EighthNote * 7),  SetGap(EighthNote), Chord3(A4, F4, C4), SetGap(0),  // bars 15-16, F

    // Phrase 3, F7 to B flat, a stop, and C7
    SetLength(EighthNote * 5),  Chord3(Eb5, C5, A4),    // bars 17-18, F7
    SetLength(EighthNote),      Chord3(D5, Bb4, F4),    // B flat
                                Chord3(C5, A4, F4),
                                Chord3(Bb4, F4, D4),
                                Chord2(A4, F4),         // bar 19
                                Chord2(Bb4, F4),
    SetLength(QuarterNote),     SetGap(QuarterNote), Chord3(C5, A4, F4), SetGap(0),  // stop
    SetLength(EighthNote),      Chord3(Bb4, G4, D4),    // G minor
                                Note(A4),
    SetLength(HalfNote),        Chord3(Bb4, G4, E4),    // bar 21, C7
                                Chord3(C5, Bb4, E4),    // bar 22
    SetLength(EighthNote * 7),  SetGap(EighthNote), Chord3(Bb4, G4, E4), SetGap(0),  // bars 23-24

    // Phrase 4, phrase 1 again, home to F
    SetLength(EighthNote * 3),  Chord3(A4, F4, C4),     // bar 25, F
    SetLength(EighthNote),      Chord2(Bb4, G4),
    SetLength(HalfNote),        Chord3(C5, A4, F4),     // bar 26
    SetLength(EighthNote * 3),  Chord3(D5, Bb4, F4),    // bar 27, B flat
    SetLength(EighthNote),      Chord3(C5, A4, F4),
    SetLength(HalfNote),        Chord3(A4, F4, C4),     // bar 28, F
    SetLength(EighthNote),      Chord3(G4, E4, C4),     // bar 29, C
                                Chord2(A4, F4),
    SetLength(QuarterNote),     Chord3(Bb4, G4, E4),
    SetLength(EighthNote),      Chord3(G4, E4, C4),     // bar 30
                                Chord3(Bb4, G4, C4),
    SetLength(QuarterNote),     Chord3(G4, E4, C4),
    SetLength(EighthNote * 7),  SetGap(EighthNote), Chord3(A4, F4, C4), SetGap(0),  // bars 31-32, F
};
// clang-format on
}  // namespace

DemoScore PolkaScore() {
    return Score;
}

}  // namespace zelbrin::demo
