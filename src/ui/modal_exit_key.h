// SPDX-License-Identifier: GPL-3.0-or-later
// Alt+X, the Exit menu's access key, while a modal box waits: the box holds the keyboard,
// so the main window's menu never sees the key, and the program would stay until the
// box is closed. This filter sees the key first, in any modal box, and runs the window's
// exit. It does nothing while no box is up: the menu bar answers the key then.
#pragma once

#include <QObject>

namespace zelbrin::ui {

class MainWindow;

class ModalExitKey : public QObject {
public:
    // Install with QCoreApplication::installEventFilter; window must outlive it.
    explicit ModalExitKey(MainWindow& window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow& window_;
};

}  // namespace zelbrin::ui
