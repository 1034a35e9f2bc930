// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/task_bar.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(Q_OS_WIN)
#include <QWindow>
#elif ZELBRIN_HAVE_XCB
#include "ui/platform/x11_connection.h"
#endif

namespace zelbrin::ui {

namespace {

#if defined(Q_OS_WIN)
// Windows gives a task-bar button to every shown top-level window that has no owner, and
// keeps an owned window above its owner. A window that is never shown, made once and kept
// until the application goes, owns the window: no button, and nothing above the main
// window.
QWindow* hiddenOwner() {
    static QWindow* owner = nullptr;
    if (!owner) {
        owner = new QWindow();
        owner->create();
        qAddPostRoutine([] {
            delete owner;
            owner = nullptr;
        });
    }
    return owner;
}
#endif

}  // namespace

void keepOutOfTaskBar(QWidget& window) {
#if defined(Q_OS_WIN)
    if (QGuiApplication::platformName() != QLatin1String("windows")) return;
    // A top-level widget's native window, made now if it is not yet.
    static_cast<void>(window.winId());
    window.windowHandle()->setTransientParent(hiddenOwner());
#elif ZELBRIN_HAVE_XCB
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    const xcb_atom_t state = x11Atom(connection, "_NET_WM_STATE", false);
    const xcb_atom_t skipTaskBar = x11Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR", false);
    if (state == XCB_ATOM_NONE || skipTaskBar == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window.winId()), state,
                        XCB_ATOM_ATOM, 32, 1, &skipTaskBar);
    xcb_flush(connection);
#else
    static_cast<void>(window);
#endif
}

}  // namespace zelbrin::ui
