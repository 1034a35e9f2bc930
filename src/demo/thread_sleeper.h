// SPDX-License-Identifier: GPL-3.0-or-later
// The real sleep of the demo steps: blocks the calling thread and handles no events.
#pragma once

#include <chrono>
#include <thread>

#include "demo/demo_seams.h"

namespace zelbrin::demo {

class ThreadSleeper : public Sleeper {
public:
    void sleep(std::int32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace zelbrin::demo
