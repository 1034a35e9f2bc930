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
    QAction* const items[] = {window.mnuSwanee(), window.mnuBird(), window.mnuBanjo(), window.mnuPolka(),
                              window.mnuRandom()};
    for (std::size_t i = 0; i < demo::DemoCount; ++i) {
        const demo::DemoDefinition& demo = demo::DemoDefinitions()[i];
        Q_ASSERT(items[i]->objectName() == QLatin1String(demo.menuItem));
        // Runs inside the item's Click, as a modal dialog would: the Demo menu is away before
        // the first pump, so no second demo can start inside this one.
        connect(items[i], &QAction::triggered, this, [this, &demo] { player_.RunDemo(demo); });
    }
}

}  // namespace zelbrin::ui
