#include "ui/demo_host_qt.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "ui/main_window.h"

namespace zelbrin::ui {

bool WindowDemoHost::DemoStop() const { return window_.DemoStop(); }

void WindowDemoHost::SetDemoStop(bool stop) { window_.setDemoStop(stop); }

void WindowDemoHost::setHelpCaption(const std::string& text) {
    window_.setHelpCaption(QString::fromStdString(text));
}

void WindowDemoHost::ShowHelp() { window_.ShowHelp(); }

void WindowDemoHost::setDemoMenuAvailable(bool available) {
    QAction* entry = window_.mnuDemo()->menuAction();
    entry->setEnabled(available);
    entry->setVisible(available);
}

std::string WindowDemoHost::instrumentListText(int index) const {
    return window_.instrumentText(index).toStdString();
}

bool WindowDemoHost::exiting() const { return window_.exiting(); }

void QtEventPump::pumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace zelbrin::ui
