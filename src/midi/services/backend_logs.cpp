/*
 * Replaces the process-wide log handlers of alsa-lib, libjack and, where built in, GLib: the first
 * two print nothing, while GLib's forwards to the earlier handler except on threads holding a live
 * guard.
 */
#include "midi/services/backend_logs.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#if defined(ZELBRIN_HAVE_GLIB)
#include <glib.h>
#endif

#include <mutex>

#include "midi/services/jack_client_losses.h"

namespace zelbrin::midi {

namespace {

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void dropJackMessage(const char*) {}
void dropJackError(const char* message) {
    JackClientLosses::libjackSaid(message);
}

// A count, not a flag, so guards can nest: with two alive it is 2, and ending the inner one leaves
// 1, still quiet.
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
    // A second installation would get glibMessage back as the previous handler, which would then
    // call itself without end.
    static std::once_flag once;
    std::call_once(once, [] {
        previousGlibHandler = g_log_set_default_handler(&glibMessage, nullptr);
        // GLib does not return the previous handler's data; its own default takes none.
        if (previousGlibHandler == nullptr) previousGlibHandler = &g_log_default_handler;
    });
#endif
}

}  // namespace

void silenceBackendLogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(&dropAlsaMessage);
        jack_set_error_function(&dropJackError);
        jack_set_info_function(&dropJackMessage);
    });
}

QuietGlibOnThisThread::QuietGlibOnThisThread() {
    // The handler stays installed after the guard ends; at depth 0 it merely forwards.
    installGlibHandler();
    ++glibQuietDepth;
}

QuietGlibOnThisThread::~QuietGlibOnThisThread() {
    --glibQuietDepth;
}

}  // namespace zelbrin::midi
