// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/x11_connection.h"

#if ZELBRIN_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zelbrin::ui {

// Borrows Qt's X connection and turns atom names into the server's numbers. Callers check the
// connection for null before they pass it to x11Atom, which waits for the server's answer, one
// round trip for each name.
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name, bool onlyIfExists) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(
        connection, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    // The reply is malloc'd by xcb and the caller's to free; null is harmless here.
    std::free(reply);
    return atom;
}

}  // namespace zelbrin::ui
#endif
