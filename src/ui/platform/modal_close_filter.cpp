#include "ui/platform/modal_close_filter.h"

#include <QApplication>
#include <QGuiApplication>

#include "ui/main_window.h"

#if ZELBRIN_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace zelbrin::ui {

namespace {

#if ZELBRIN_HAVE_XCB
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::uint32_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const std::uint32_t found = reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}
#endif

}  // namespace

ModalCloseFilter::ModalCloseFilter(MainWindow& window) : window_(window) {
#if ZELBRIN_HAVE_XCB
    if (xcb_connection_t* connection = x11Connection()) {
        wmProtocols_ = atom(connection, "WM_PROTOCOLS");
        wmDeleteWindow_ = atom(connection, "WM_DELETE_WINDOW");
    }
#endif
}

bool ModalCloseFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if ZELBRIN_HAVE_XCB
    if (wmDeleteWindow_ == 0 || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    if (request->format != 32 || request->type != wmProtocols_ || request->data.data32[0] != wmDeleteWindow_)
        return false;
    // Without a modal box the toolkit delivers the close itself.
    if (QApplication::activeModalWidget() == nullptr || !window_.isVisible()) return false;
    if (request->window != static_cast<xcb_window_t>(window_.winId())) return false;
    // Queued, so that the exit runs in the box's own loop, which it then ends.
    QMetaObject::invokeMethod(&window_, &MainWindow::onExitClick, Qt::QueuedConnection);
    return true;
#else
    static_cast<void>(eventType);
    static_cast<void>(message);
    return false;
#endif
}

}  // namespace zelbrin::ui
