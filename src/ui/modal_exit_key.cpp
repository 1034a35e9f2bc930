// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/modal_exit_key.h"

#include <QApplication>
#include <QKeyEvent>

#include "ui/main_window.h"

namespace zelbrin::ui {

bool ModalExitKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() != Qt::Key_X || modifiers != Qt::AltModifier) return QObject::eventFilter(watched, event);
    if (QApplication::activeModalWidget() == nullptr || !window_.isVisible() || window_.exiting())
        return QObject::eventFilter(watched, event);
    // The press's shortcut override, accepted, keeps the box's own shortcuts off the key
    // and lets the press itself come here. The exit is queued, so that it runs in the
    // box's own loop, which it then ends.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        QMetaObject::invokeMethod(&window_, &MainWindow::onExitClick, Qt::QueuedConnection);
    return true;
}

}  // namespace zelbrin::ui
