// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/demo_menu.h"

#include <QAction>

#include "demo/demo_scores.h"
#include "ui/main_window.h"

namespace zelbrin::ui {

DemoMenu::DemoMenu(MainWindow& window)
    : host_(window),
      player_(window.pressedKeys(), window.piano(), window.midiCmd(), host_, sleeper_, pump_, random_) {
    sleeper_.target = &heldInputSleeper_;
    random_.target = &clockRandom_;
    for (std::size_t i = 0; i < demo::DemoCount; ++i) {
        const demo::DemoDefinition& demo = demo::DemoDefinitions()[i];
        // Runs inside the item's Click, as a modal dialog would: the Demo menu is away before
        // the first pump, so no second demo can start inside this one.
        connect(window.demoItems()[i], &QAction::triggered, this, [this, &demo] { player_.RunDemo(demo); });
    }
}

}  // namespace zelbrin::ui
