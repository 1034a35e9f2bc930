// SPDX-License-Identifier: GPL-3.0-or-later
// The 128 General MIDI instrument names in program order, as the instrument list shows
// them: entry i names program i.
#pragma once

#include <array>

namespace zelbrin::midi {

inline constexpr int InstrumentCount = 128;
extern const std::array<const char*, InstrumentCount> InstrumentNames;

}  // namespace zelbrin::midi
