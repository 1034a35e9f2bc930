// SPDX-License-Identifier: GPL-3.0-or-later
// The random source of Random Voice: a Mersenne Twister seeded at each reseed from the
// clock, or from one fixed seed when it was made with one (a reproducible run), giving
// floats uniform in [0, 1) that can never round up to 1.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "demo/demo_seams.h"

namespace zelbrin::demo {

class ClockRandomSource : public RandomSource {
public:
    // fixedSeed: every reseed starts the same sequence, the one reseed(*fixedSeed) starts.
    explicit ClockRandomSource(std::optional<std::uint64_t> fixedSeed = std::nullopt)
        : fixedSeed_(fixedSeed) {}

    // Seeds from the clock's ticks, as reseed(ticks) would; or from the fixed seed.
    void reseedFromClock() override;
    float next() override { return fromBits(static_cast<std::uint32_t>(engine_())); }

    // Starts the sequence of seed: equal seeds give equal draws.
    void reseed(std::uint64_t seed);

    // The top 24 bits of a draw as k / 2^24: every value is exact in single precision
    // and the largest is 1 - 2^-24. (A float uniform_real_distribution may round to 1.)
    static constexpr float fromBits(std::uint32_t bits) {
        return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
    }

private:
    std::mt19937 engine_;
    std::optional<std::uint64_t> fixedSeed_;
};

}  // namespace zelbrin::demo
