// SPDX-License-Identifier: GPL-3.0-or-later
// The Demo menu's five items, wired to the demo player over the window: each item's
// Click runs its whole demo, pumping the window's events between its notes.
#pragma once

#include <QObject>

#include "demo/clock_random_source.h"
#include "demo/demo_player.h"
#include "ui/demo_host_qt.h"

namespace zelbrin::ui {

class MainWindow;

class DemoMenu : public QObject {
    Q_OBJECT
public:
    // The window must outlive this.
    explicit DemoMenu(MainWindow& window);

    demo::DemoPlayer& player() { return player_; }
    // Test seams: the sleep and the random source the demos use from now on (nullptr: the
    // real ones). Each must outlive its use.
    void useSleeper(demo::Sleeper* sleeper) { sleeper_.target = sleeper ? sleeper : &heldInputSleeper_; }
    void useRandomSource(demo::RandomSource* random) { random_.target = random ? random : &clockRandom_; }

private:
    struct SleeperSwitch : demo::Sleeper {
        demo::Sleeper* target;
        void sleep(std::int32_t ms) override { target->sleep(ms); }
    };
    struct RandomSwitch : demo::RandomSource {
        demo::RandomSource* target;
        void reseedFromClock() override { target->reseedFromClock(); }
        float next() override { return target->next(); }
    };

    WindowDemoHost host_;
    QtEventPump pump_;
    HeldInputSleeper heldInputSleeper_;
    demo::ClockRandomSource clockRandom_;
    SleeperSwitch sleeper_;
    RandomSwitch random_;
    demo::DemoPlayer player_;
};

}  // namespace zelbrin::ui
