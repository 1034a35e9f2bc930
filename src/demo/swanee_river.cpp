// SPDX-License-Identifier: GPL-3.0-or-later
// Swanee River ("Old Folks at Home", Stephen Foster, 1851), the melody alone in F major,
// one syllable a step: the verse's four lines and the chorus. The last line slows to 600 ms
// a note before the final whole note, whatever the tempo.
#include "demo/demo_scores.h"
#include "demo/pitches.h"

namespace zelbrin::demo {

namespace {
using namespace pitch;

// clang-format off
constexpr ScoreOp Score[] = {
    SetGap(0),
    // Way down up-on the Swa-nee Ri-ver, far, far a-way,
    SetLength(HalfNote),    Note(A4),   // Way
    SetLength(EighthNote),  Note(G4),   // down
                            Note(F4),   // up-
                            Note(A4),   // on
                            Note(G4),   // the
    SetLength(QuarterNote), Note(F4),   // Swa-
                            Note(F5),   // nee
                            Note(D5),   // Ri-
                            Note(F5),   // ver,
    SetLength(HalfNote),    Note(C5),   // far,
    SetLength(QuarterNote), Note(A4),   // far
                            Note(F4),   // a-
    SetLength(WholeNote),   Note(G4),   // way,

    // there's where my heart is turn-ing ev-er, there's where the old folks stay.
    SetLength(HalfNote),    Note(A4),   // there's
    SetLength(EighthNote),  Note(G4),   // where
                            Note(F4),   // my
                            Note(A4),   // heart
                            Note(G4),   // is
    SetLength(QuarterNote), Note(F4),   // turn-
                            Note(F5),   // ing
                            Note(D5),   // ev-
                            Note(F5),   // er,
                            Note(C5),   // there's
    SetLength(EighthNote),  Note(A4),   // where
                            Note(F4),   // the
    SetLength(QuarterNote), Note(G4),   // old
                            Note(G4),   // folks
    SetLength(WholeNote),   Note(F4),   // stay.

    // All up and down the whole cre-a-tion, sad-ly I roam,
    SetLength(HalfNote),    Note(A4),   // All
    SetLength(EighthNote),  Note(G4),   // up
                            Note(F4),   // and
                            Note(A4),   // down
                            Note(G4),   // the
    SetLength(QuarterNote), Note(F4),   // whole
                            Note(F5),   // cre-
                            Note(D5),   // a-
                            Note(F5),   // tion,
    SetLength(HalfNote),    Note(C5),   // sad-
    SetLength(QuarterNote), Note(A4),   // ly
                            Note(F4),   // I
    SetLength(WholeNote),   Note(G4),   // roam,

    // still long-ing for the old plan-ta-tion, and for the old folks at home.
    SetLength(HalfNote),    Note(A4),   // still
    SetLength(EighthNote),  Note(G4),   // long-
                            Note(F4),   // ing
                            Note(A4),   // for
                            Note(G4),   // the
    SetLength(QuarterNote), Note(F4),   // old
                            Note(F5),   // plan-
                            Note(D5),   // ta-
                            Note(F5),   // tion,
                            Note(C5),   // and
    SetLength(EighthNote),  Note(A4),   // for
                            Note(F4),   // the
    SetLength(QuarterNote), Note(G4),   // old
    SetLength(EighthNote),  Note(A4),   // folks
                            Note(G4),   // at
    SetLength(WholeNote),   Note(F4),   // home.

    // Chorus: All the world is sad and drear-y, ev-'ry-where I roam,
    SetLength(QuarterNote), Note(E5),   // All
                            Note(F5),   // the
                            Note(G5),   // world
                            Note(C5),   // is
    SetLength(HalfNote),    Note(C5),   // sad
    SetLength(QuarterNote), Note(Bb4),  // and
                            Note(A4),   // drear-y,
                            Note(Bb4),  // ev-
                            Note(D5),   // 'ry-
                            Note(F5),   // where
                            Note(D5),   // I
    SetLength(WholeNote),   Note(C5),   // roam,

    // oh, how my heart is grow-ing wear-y, far from the old folks at home.
    SetLength(QuarterNote), Note(A4),   // oh,
                            Note(G4),   // how
                            Note(F4),   // my
    SetLength(EighthNote),  Note(A4),   // heart
                            Note(G4),   // is
    SetLength(QuarterNote), Note(F4),   // grow-
                            Note(F5),   // ing
                            Note(D5),   // wear-
                            Note(F5),   // y,
    SetLength(Ms(600)),     Note(C5),   // far
                            Note(A4),   // from
                            Note(F4),   // the
                            Note(G4),   // old
                            Note(A4),   // folks
                            Note(G4),   // at
    SetLength(WholeNote),   Note(F4),   // home.
};
// clang-format on
}  // namespace

DemoScore SwaneeRiverScore() {
    return Score;
}

}  // namespace zelbrin::demo
