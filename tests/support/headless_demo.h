// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-ins for the demo's seams: a host that only keeps the stop flag, an event pump with
// nothing to pump, a random source that always draws 0, and a sleep that runs a test's
// script instead of sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "demo/demo_seams.h"

namespace zelbrin::testing {

struct HeadlessDemoHost : demo::DemoHost {
    bool DemoStop() const override { return stop; }
    void SetDemoStop(bool s) override { stop = s; }
    void setHelpCaption(const std::string&) override {}
    void ShowHelp() override {}
    void setDemoMenuAvailable(bool) override {}
    std::string instrumentListText(int) const override { return {}; }
    std::int16_t chosenInstrument() const override { return -1; }
    bool exiting() const override { return false; }
    bool stop = false;
};

struct NoPump : demo::EventPump {
    void pumpEvents() override {}
};

struct ZeroRandom : demo::RandomSource {
    void reseedFromClock() override {}
    float next() override { return 0.0f; }
};

// Runs onSleep(n) at the demo's n-th sleep (1-based) instead of sleeping: what a user does
// while a demo plays happens there, inside the demo's Click handler.
class ScriptedSleeper : public demo::Sleeper {
public:
    void sleep(std::int32_t) override {
        ++count;
        if (onSleep) onSleep(count);
    }
    std::function<void(int)> onSleep;
    int count = 0;
};

}  // namespace zelbrin::testing
