// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/clock_random_source.h"

#include <chrono>

namespace zelbrin::demo {

void ClockRandomSource::reseedFromClock() {
    if (fixedSeed_) {
        reseed(*fixedSeed_);
        return;
    }
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    reseed(static_cast<std::uint64_t>(ticks));
}

void ClockRandomSource::reseed(std::uint64_t seed) {
    // The seed is split into its low and high halves because seed_seq keeps only 32 bits of each
    // value: 2^32 + 5 goes in as {5, 1}.
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    engine_.seed(sequence);
}

}  // namespace zelbrin::demo
