// SPDX-License-Identifier: GPL-3.0-or-later
// The Mockingbird Song ("Hush, Little Baby", traditional lullaby) in G major as a music
// box would play it: the tune on top, a harmony note struck with it and quick notes of
// the chord between. Three verses run at tempo; in the fourth the bird (program 123)
// answers each "mockingbird" and the tune slows down to sleep. It ends on program 0.
#include "demo/demo_scores.h"
#include "demo/pitches.h"

namespace zelbrin::demo {

namespace {
using namespace pitch;

// clang-format off

// "Hush, little baby, don't say a word, Mama's gonna buy you a mockingbird." The held
// "lit-" of the first verse is a dotted quarter; the third verse writes it as three eighths.
constexpr auto hushLittleBaby(Duration lit) {
    return std::to_array<ScoreOp>({
        // pick-up
        SetLength(QuarterNote), Note(D5),           // Hush,
        // G
        SetLength(lit),         Chord2(B4, G4),     // lit-
        SetLength(EighthNote),  Note(B4),           // tle
                                Chord2(B4, G4),     // ba-
                                Note(D4),
                                Chord2(C5, G4),     // by,
                                Note(B3),
        // D7
                                Chord2(B4, Fs4),    // don't
                                Note(D4),
                                Chord2(A4, Fs4),    // say
                                Note(C4),
                                Note(A4),           // a
                                Chord2(A4, D4),     // word,
                                Note(Fs4),
                                Note(C4),
        // D7
                                Note(A4),           // Ma-
                                Note(A4),           // ma's
        SetLength(QuarterNote), Chord2(A4, Fs4),    // gon-
        SetLength(EighthNote),  Note(A4),           // na
        SetLength(QuarterNote), Chord2(B4, Fs4),    // buy
        SetLength(EighthNote),  Note(A4),           // you
        // G
                                Note(A4),           // a
        SetLength(QuarterNote), Chord2(A4, C4),     // mock-
        SetLength(EighthNote),  Note(G4),           // ing-
                                Chord3(G4, D4, B3), // bird.
                                Note(D4),
    });
}

// "And if that mockingbird don't sing, Mama's gonna buy you a diamond ring."
constexpr auto ifThatMockingbird = std::to_array<ScoreOp>({
    // pick-up
    SetLength(QuarterNote),    Note(D5),            // And
    // G
    SetLength(EighthNote * 3), Chord2(B4, G4),      // if
    SetLength(EighthNote),     Note(B4),            // that
                               Chord2(B4, G4),      // mock-
                               Note(D4),
                               Chord2(C5, G4),      // ing-
                               Note(B3),
    // D7
                               Chord2(B4, Fs4),     // bird
                               Note(D4),
                               Chord2(A4, Fs4),     // don't
                               Note(C4),
    SetLength(HalfNote),       Chord3(A4, D4, C4),  // sing,
    // D7
    SetLength(EighthNote),     Note(A4),            // Ma-
                               Note(A4),            // ma's
    SetLength(QuarterNote),    Chord2(A4, Fs4),     // gon-
    SetLength(EighthNote),     Note(A4),            // na
    SetLength(QuarterNote),    Chord2(B4, Fs4),     // buy
    SetLength(EighthNote),     Note(A4),            // you
    // G
                               Note(A4),            // a
    SetLength(QuarterNote),    Chord2(A4, C4),      // dia-
    SetLength(EighthNote),     Note(G4),            // mond
                               Chord3(G4, D4, B3),  // ring.
                               Note(D4),
});

// Two chirps of the bird, each followed by silence, then back to the music box.
constexpr auto birdCalls(Duration silence) {
    return std::to_array<ScoreOp>({
        SetProgram(123),
        SetLength(EighthNote), SetGap(silence), Note(E5), SetGap(0),
                               SetGap(silence), Note(D5), SetGap(0),
        SetProgram(Instrument),
    });
}

// The fourth verse, slowing down, with the bird's answers in between.
constexpr auto ifThatMockingbirdSlowly = std::to_array<ScoreOp>({
    SetLength(EighthNote * 3), Chord2(B4, G4),      // if
    SetLength(EighthNote),     Note(B4),            // that
    SetLength(QuarterNote),    Chord2(B4, G4),      // mock-
                               Note(C5),            // ing-
    SetLength(HalfNote),       SetGap(HalfNote), Chord2(B4, Fs4), SetGap(0),  // bird
});
constexpr auto dontSingDiamondRing = std::to_array<ScoreOp>({
    SetLength(QuarterNote),    Chord2(B4, Fs4),     // don't
    SetLength(QuarterNote * 3), Chord3(A4, Fs4, C4), // sing,
    SetLength(EighthNote),     Note(A4),            // Ma-
                               Note(A4),            // ma's
    SetLength(QuarterNote),    Chord2(A4, Fs4),     // gon-
    SetLength(EighthNote),     Note(A4),            // na
                               Chord2(B4, Fs4),     // buy
                               Note(A4),            // you
                               Note(A4),            // a
    SetLength(QuarterNote),    Chord2(A4, C4),      // dia-
    SetLength(EighthNote),     Note(G4),            // mond
    SetLength(HalfNote),       Chord2(G4, D4),      // ring.
    SetLength(EighthNote),     Note(B3),
                               Note(D4),
    SetLength(HalfNote),       Note(G4),
});
constexpr auto hushLittleBabySlowly = std::to_array<ScoreOp>({
    SetLength(HalfNote),       Note(D5),            // Hush,
    SetLength(EighthNote * 3), Note(B4),            // lit-
    SetLength(EighthNote),     Note(B4),            // tle
    SetLength(QuarterNote),    Note(B4),            // ba-
    SetLength(HalfNote),       Note(C5),            // by,
});
constexpr auto dontSayAWord = std::to_array<ScoreOp>({
    SetLength(QuarterNote * 3), Note(B4),           // don't
    SetLength(QuarterNote),    Note(A4),            // say
    SetLength(EighthNote * 3), Note(A4),            // a
    SetLength(QuarterNote * 3), Note(A4),           // word.
    // D7 rising, G to close
    SetLength(HalfNote),       Note(D4),
    SetLength(EighthNote),     Note(Fs4),
                               Note(A4),
    SetLength(HalfNote),       Note(C5),
    SetLength(QuarterNote),    Note(B4),
    SetLength(QuarterNote * 3), Chord2(G4, D4),
});
// The bird has the last word; the piano is left on program 0.
constexpr auto birdFarewell = std::to_array<ScoreOp>({
    SetProgram(123),
    SetLength(EighthNote), SetGap(HalfNote), Note(E5), SetGap(0),
                           SetGap(HalfNote), Note(D5), SetGap(0),
                           Note(E5),
    SetProgram(0),
});

// clang-format on

constexpr auto Score = joinScore(hushLittleBaby(QuarterNote * 3 / 2), ifThatMockingbird,  // verses 1, 2
                                 hushLittleBaby(EighthNote * 3),                          // verse 3
                                 birdCalls(EighthNote), ifThatMockingbirdSlowly,          // verse 4
                                 birdCalls(EighthNote), dontSingDiamondRing,              //
                                 birdCalls(EighthNote), hushLittleBabySlowly,             // the last line
                                 birdCalls(EighthNote * 2), dontSayAWord, birdFarewell);
}  // namespace

DemoScore MockingBirdScore() {
    return Score;
}

}  // namespace zelbrin::demo
