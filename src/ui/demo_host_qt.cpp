// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/demo_host_qt.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <thread>

#include "i18n/core_texts.h"
#include "ui/main_window.h"

namespace zelbrin::ui {

bool WindowDemoHost::DemoStop() const {
    return window_.DemoStop();
}

void WindowDemoHost::SetDemoStop(bool stop) {
    window_.setDemoStop(stop);
}

void WindowDemoHost::setHelpCaption(const std::string& text) {
    // The demo player writes its captions in English.
    window_.setHelpCaption(i18n::demoCaption(QString::fromStdString(text)));
}

void WindowDemoHost::ShowHelp() {
    window_.ShowHelp();
}

void WindowDemoHost::setDemoMenuAvailable(bool available) {
    // The Keys menu goes and comes with it: the piano takes no playing while a demo plays.
    for (QMenu* menu : {window_.mnuDemo(), window_.mnuKeys()}) {
        QAction* entry = menu->menuAction();
        entry->setEnabled(available);
        entry->setVisible(available);
    }
    // The menu is away exactly while a demo runs.
    window_.setEscStopsDemo(!available);
}

std::string WindowDemoHost::instrumentListText(int index) const {
    return window_.instrumentText(index).toStdString();
}

std::int16_t WindowDemoHost::chosenInstrument() const {
    return static_cast<std::int16_t>(window_.chosenInstrument());
}

bool WindowDemoHost::exiting() const {
    return window_.exiting();
}

void QtEventPump::pumpEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void HeldInputSleeper::sleep(std::int32_t ms) {
    // Zero or less only gives up the time slice: no event runs here, not even a close request.
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    QEventLoop loop;
    // The timer's receiver is the local loop, so an early return from exec destroys it and the
    // pending quit never fires.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // The user's input stays queued, in order, for the next full pump.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace zelbrin::ui
