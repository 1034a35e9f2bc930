// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/keyboard_repeat.h"

#if ZELBRIN_HAVE_XCB_XKB
#include "ui/platform/x11_connection.h"
// xkb.h names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#endif

namespace zelbrin::ui {

void useDetectableAutoRepeat() {
#if ZELBRIN_HAVE_XCB_XKB
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) return;
    // The flag is kept per client connection, so it is set on the toolkit's own.
    const xcb_xkb_use_extension_cookie_t use = xcb_xkb_use_extension(connection, 1, 0);
    xcb_xkb_use_extension_reply_t* supported = xcb_xkb_use_extension_reply(connection, use, nullptr);
    const bool haveXkb = supported != nullptr && supported->supported;
    std::free(supported);
    if (!haveXkb) return;
    const xcb_xkb_per_client_flags_cookie_t cookie = xcb_xkb_per_client_flags(
        connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
        XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0);
    std::free(xcb_xkb_per_client_flags_reply(connection, cookie, nullptr));
#endif
}

}  // namespace zelbrin::ui
