// The demo player's seams in the application: the main window as its host, and the Qt
// event pump. The sleep is the plain thread sleep of demo/thread_sleeper.h.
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
    // The Demo menu's entry in the menu bar: hidden also means it cannot be opened with
    // its access key.
    void setDemoMenuAvailable(bool available) override;
    std::string instrumentListText(int index) const override;
    bool exiting() const override;

private:
    MainWindow& window_;
};

class QtEventPump : public demo::EventPump {
public:
    // Every event waiting now, posted repaints included, is delivered once.
    void pumpEvents() override;
};

}  // namespace zelbrin::ui
