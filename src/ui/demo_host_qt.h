// SPDX-License-Identifier: GPL-3.0-or-later
// The demo player's seams in the application: the main window as its host, the Qt event
// pump, and the sleep that holds the user's input back but not an exit request.
#pragma once

#include "demo/demo_seams.h"

namespace zelbrin::ui {

class MainWindow;

class WindowDemoHost : public demo::DemoHost {
public:
    explicit WindowDemoHost(MainWindow& window) : window_(window) {}

    bool DemoStop() const override;
    void SetDemoStop(bool stop) override;
    void setHelpCaption(const std::string& text) override;
    void ShowHelp() override;
    // The Demo menu's entry in the menu bar, and the Keys menu's: hidden also means they
    // cannot be opened with their access keys.
    void setDemoMenuAvailable(bool available) override;
    std::string instrumentListText(int index) const override;
    std::int16_t chosenInstrument() const override;
    bool exiting() const override;

private:
    MainWindow& window_;
};

class QtEventPump : public demo::EventPump {
public:
    // Every event waiting now, posted repaints included, is delivered once.
    void pumpEvents() override;
};

// The demo's sleep: ms milliseconds during which no key or mouse event is handled (they
// wait for the step's next pump, as with a plain sleep of the thread), while the events
// that are not the user's input still run: a close request of the window system, a
// termination signal, a newer copy's request, repaints. So an exit is never held up by
// a long note. Returns early when the program's event loop is told to end.
class HeldInputSleeper : public demo::Sleeper {
public:
    void sleep(std::int32_t ms) override;
};

}  // namespace zelbrin::ui
