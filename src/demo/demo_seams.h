// SPDX-License-Identifier: GPL-3.0-or-later
// What the demo player needs from its surroundings, as four small interfaces: a blocking
// sleep, the toolkit's event pump, a random source for Random Voice, and the host window
// (the stop flag, help caption, Demo menu, instrument names, the exit). Nothing here
// knows a toolkit.
#pragma once

#include <cstdint>
#include <string>

namespace zelbrin::demo {

class Sleeper {
public:
    virtual ~Sleeper() = default;
    // Suspends the calling thread for at least ms milliseconds (0 allowed: returns at once
    // or after yielding) and handles no events meanwhile.
    virtual void sleep(std::int32_t ms) = 0;
};

class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles every window event that is waiting, painting included, once, and returns.
    // Other handlers of the window run inside this call, re-entrantly.
    virtual void pumpEvents() = 0;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void reseedFromClock() = 0;
    // Uniform in [0, 1); never 1.
    virtual float next() = 0;
};

class DemoHost {
public:
    virtual ~DemoHost() = default;
    // The stop request of the running demo, window state: the help label's click, the
    // opening of the Demo menu and the exit set it, each demo's start clears it.
    virtual bool DemoStop() const = 0;
    virtual void SetDemoStop(bool stop) = 0;
    // The help label's text: lines joined by CR LF, shown as they stand (no access keys).
    virtual void setHelpCaption(const std::string& text) = 0;
    // Puts the default help text back into the help label.
    virtual void ShowHelp() = 0;
    // true: the Demo menu is shown and enabled; false: hidden and disabled.
    virtual void setDemoMenuAvailable(bool available) = 0;
    // Text of the instrument list's entry at index (0..127).
    virtual std::string instrumentListText(int index) const = 0;
    // The program of the instrument list's chosen entry (0..127), which a demo sends
    // again as it ends, so that what the list shows is what sounds; -1 where no list
    // chooses one.
    virtual std::int16_t chosenInstrument() const = 0;
    // true once the program's exit has run (inside an event pump): from then on nothing
    // may be sent, slept or shown.
    virtual bool exiting() const = 0;
};

}  // namespace zelbrin::demo
