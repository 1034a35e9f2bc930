// Stand-ins that let a demo run with no window: a host that only keeps the stop flag, an
// event pump with nothing to pump and a random source that always draws 0.
#pragma once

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

}  // namespace zelbrin::testing
