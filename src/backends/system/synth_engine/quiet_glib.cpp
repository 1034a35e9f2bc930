// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth_engine/quiet_glib.h"

#if defined(ZELBRIN_HAVE_GLIB)
#include <glib.h>
#endif

#include <mutex>

namespace zelbrin::midi {

namespace {

// A depth rather than a flag, so that nested objects on one thread keep its messages dropped until
// the outermost one is destroyed.
thread_local int glibQuietDepth = 0;

#if defined(ZELBRIN_HAVE_GLIB)
GLogFunc previousGlibHandler = nullptr;

void glibMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (glibQuietDepth > 0) return;
    if (previousGlibHandler != nullptr) previousGlibHandler(domain, level, message, nullptr);
}
#endif

void installGlibHandler() {
#if defined(ZELBRIN_HAVE_GLIB)
    static std::once_flag once;
    std::call_once(once, [] {
        // The default handler belongs to the whole process, so one installation serves all threads
        // and stays. A second would record glibMessage as its own predecessor, and a message let
        // through would then recurse without end.
        previousGlibHandler = g_log_set_default_handler(&glibMessage, nullptr);
        // GLib does not return the previous handler's data; its own default takes none.
        if (previousGlibHandler == nullptr) previousGlibHandler = &g_log_default_handler;
    });
#endif
}

}  // namespace

QuietGlibOnThisThread::QuietGlibOnThisThread() {
    installGlibHandler();
    ++glibQuietDepth;
}

QuietGlibOnThisThread::~QuietGlibOnThisThread() {
    --glibQuietDepth;
}

}  // namespace zelbrin::midi
