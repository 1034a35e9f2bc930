#include "demo/clock_random_source.h"

#include <chrono>

namespace zelbrin::demo {

void ClockRandomSource::reseedFromClock() {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    const auto ticks64 = static_cast<std::uint64_t>(ticks);
    std::seed_seq seed{static_cast<std::uint32_t>(ticks64), static_cast<std::uint32_t>(ticks64 >> 32)};
    engine_.seed(seed);
}

}  // namespace zelbrin::demo
