// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's own connection to the X server, and atoms by name: what the window-system
// work-arounds beside this file send and match on X11. Declared only where xcb was found
// (ZELBRIN_HAVE_XCB); off X11 (Wayland, Windows, the offscreen platform, which answers for
// X11 too without a connection of its own) there is no connection.
#pragma once

#if ZELBRIN_HAVE_XCB
#include <xcb/xcb.h>

namespace zelbrin::ui {

// The application's connection on the xcb platform; nullptr on any other. Call once the
// application object exists.
xcb_connection_t* x11Connection();

// The atom of that name, XCB_ATOM_NONE when the server gives none. With onlyIfExists an
// atom the server does not know yet is not made (and so is none).
xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name, bool onlyIfExists);

}  // namespace zelbrin::ui
#endif
