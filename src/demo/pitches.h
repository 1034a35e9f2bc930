// SPDX-License-Identifier: GPL-3.0-or-later
// Key indices named by the pitch they sound (key k sounds MIDI note k + 53, note 60 being
// C4), so that the scores read as music. Flats name the same keys as the sharps below them.
#pragma once

#include "piano/key_map.h"

namespace zelbrin::demo::pitch {

using piano::KeyIndex;

// clang-format off
inline constexpr KeyIndex F3  = 0,  Fs3 = 1,  G3  = 2,  Gs3 = 3,  A3  = 4,  As3 = 5,  B3  = 6;
inline constexpr KeyIndex C4  = 7,  Cs4 = 8,  D4  = 9,  Ds4 = 10, E4  = 11, F4  = 12, Fs4 = 13;
inline constexpr KeyIndex G4  = 14, Gs4 = 15, A4  = 16, As4 = 17, B4  = 18;
inline constexpr KeyIndex C5  = 19, Cs5 = 20, D5  = 21, Ds5 = 22, E5  = 23, F5  = 24, Fs5 = 25;
inline constexpr KeyIndex G5  = 26, Gs5 = 27, A5  = 28, As5 = 29, B5  = 30, C6  = 31;

inline constexpr KeyIndex Bb3 = As3, Eb4 = Ds4, Ab4 = Gs4, Bb4 = As4, Eb5 = Ds5, Bb5 = As5;
// clang-format on

}  // namespace zelbrin::demo::pitch
