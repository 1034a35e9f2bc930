// SPDX-License-Identifier: GPL-3.0-or-later
// The five demos in the order of the Demo menu, and the four scores they play (Polka and
// Random Voice share one). The scores are data, one table per tune in its own file.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "demo/demo_score.h"

namespace zelbrin::demo {

DemoScore SwaneeRiverScore();
DemoScore MockingBirdScore();
DemoScore DuelingBanjosScore();
DemoScore PolkaScore();

enum class DemoId : std::size_t { SwaneeRiver, MockingBird, DuelingBanjos, Polka, RandomVoice };
inline constexpr std::size_t DemoCount = 5;

// Menu order: Swanee River, Mocking Bird, Dueling Banjos, Polka, Random Voice.
const std::array<DemoDefinition, DemoCount>& DemoDefinitions();
inline const DemoDefinition& demoDefinition(DemoId id) {
    return DemoDefinitions()[static_cast<std::size_t>(id)];
}
// The demo of that short name ("swanee", "bird", "banjo", "polka", "random"), or null.
const DemoDefinition* findDemo(std::string_view name);

}  // namespace zelbrin::demo
