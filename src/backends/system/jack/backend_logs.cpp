// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/jack/backend_logs.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <mutex>

#include "backends/system/jack/jack_client_losses.h"

namespace zelbrin::midi {

namespace {

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void dropJackMessage(const char*) {}
// Must pass the message on in the same thread: libjackSaid marks the freeing in a thread_local
// that this thread's Opening reads afterwards.
void dropJackError(const char* message) {
    JackClientLosses::libjackSaid(message);
}

}  // namespace

void silenceBackendLogs() {
    static std::once_flag once;
    // A caller arriving while another thread installs the handlers waits here until all three are
    // set.
    std::call_once(once, [] {
        snd_lib_error_set_handler(&dropAlsaMessage);
        jack_set_error_function(&dropJackError);
        jack_set_info_function(&dropJackMessage);
    });
}

}  // namespace zelbrin::midi
