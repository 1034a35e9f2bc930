// SPDX-License-Identifier: GPL-3.0-or-later
// A left click as the window system delivers it: press and release queued for the next
// event pump, so a test can have it handled inside a demo's pump.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

namespace zelbrin::testing {

inline void postClick(QWidget* target, QPoint at) {
    const QPointF local(at), global(target->mapToGlobal(at));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

}  // namespace zelbrin::testing
