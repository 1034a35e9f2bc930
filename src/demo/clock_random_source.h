// The random source of Random Voice: a Mersenne Twister seeded from the clock at each
// reseed, giving floats uniform in [0, 1) that can never round up to 1.
#pragma once

#include <cstdint>
#include <random>

#include "demo/demo_seams.h"

namespace zelbrin::demo {

class ClockRandomSource : public RandomSource {
public:
    void reseedFromClock() override;
    float next() override { return fromBits(static_cast<std::uint32_t>(engine_())); }

    // The top 24 bits of a draw as k / 2^24: every value is exact in single precision
    // and the largest is 1 - 2^-24. (A float uniform_real_distribution may round to 1.)
    static constexpr float fromBits(std::uint32_t bits) {
        return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
    }

private:
    std::mt19937 engine_;
};

}  // namespace zelbrin::demo
