// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/modal_close_filter.h"

#include <QApplication>
#include <QWidget>

#if ZELBRIN_HAVE_XCB
#include "ui/platform/x11_connection.h"
#endif

namespace zelbrin::ui {

// Turns a window manager's close request for window_ into a queued call of onClose_ while a modal
// widget is active. The constructor looks up the two protocol atoms once, and nativeEventFilter
// compares client messages with them, leaving whatever does not match to Qt. Where the delete atom
// stayed 0, events pass untouched.
ModalCloseFilter::ModalCloseFilter(QWidget& window, std::function<void()> onClose)
    : window_(window), onClose_(std::move(onClose)) {
#if ZELBRIN_HAVE_XCB
    if (xcb_connection_t* connection = x11Connection()) {
        wmProtocols_ = x11Atom(connection, "WM_PROTOCOLS", true);
        wmDeleteWindow_ = x11Atom(connection, "WM_DELETE_WINDOW", true);
    }
#endif
}

bool ModalCloseFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if ZELBRIN_HAVE_XCB
    if (wmDeleteWindow_ == 0 || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, as this one is, so it is masked off: 0xA1
    // becomes 0x21, the 33 of XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    if (request->format != 32 || request->type != wmProtocols_ || request->data.data32[0] != wmDeleteWindow_)
        return false;
    // Without a modal box the toolkit delivers the close itself.
    if (QApplication::activeModalWidget() == nullptr || !window_.isVisible()) return false;
    if (request->window != static_cast<xcb_window_t>(window_.winId())) return false;
    // Queued, so that the callback runs in the box's own loop, which it may then end.
    QMetaObject::invokeMethod(&window_, onClose_, Qt::QueuedConnection);
    // True ends the event's handling here.
    return true;
#else
    static_cast<void>(eventType);
    static_cast<void>(message);
    return false;
#endif
}

}  // namespace zelbrin::ui
