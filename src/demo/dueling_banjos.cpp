// SPDX-License-Identifier: GPL-3.0-or-later
// Dueling Banjos, an exchange of our own in the style of a bluegrass duel, in G major:
// the banjo (Instrument, 105) plays a phrase and the guitar (program 24) answers it note
// for note. The third exchange climbs higher; the fourth brings the first phrase back.
// Each phrase ends on a quarter note followed by a half note of silence.
#include "demo/demo_scores.h"
#include "demo/pitches.h"

namespace zelbrin::demo {

namespace {
using namespace pitch;

// clang-format off
constexpr auto homePhrase = std::to_array<ScoreOp>({
    SetLength(EighthNote),  Note(B3),
                            Note(C4),
                            Note(D4),
                            Note(G4),
                            Note(D4),
                            Note(E4),
                            Note(D4),
    SetLength(QuarterNote), Note(B3),
                            SetGap(HalfNote), Note(G3), SetGap(0),
});
constexpr auto climbingPhrase = std::to_array<ScoreOp>({
    SetLength(EighthNote),  Note(G3),
                            Note(A3),
                            Note(B3),
                            Note(D4),
                            Note(E4),
                            Note(G4),
                            Note(Fs4),
    SetLength(QuarterNote), Note(E4),
                            SetGap(HalfNote), Note(D4), SetGap(0),
});

constexpr auto guitar = std::to_array({SetProgram(24)});
constexpr auto banjo = std::to_array({SetInstrument(105), SetProgram(Instrument)});
// clang-format on

constexpr auto Score = joinScore(homePhrase, guitar, homePhrase,                 //
                                 banjo, homePhrase, guitar, homePhrase,          //
                                 banjo, climbingPhrase, guitar, climbingPhrase,  //
                                 banjo, homePhrase, guitar, homePhrase);
}  // namespace

DemoScore DuelingBanjosScore() {
    return Score;
}

}  // namespace zelbrin::demo
