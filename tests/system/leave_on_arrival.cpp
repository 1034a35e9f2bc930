// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK peer that closes its client the moment another client arrives at the server:
// it leaves while the newcomer is still opening. Prints "ready" once its own client is
// active.
//   leave_on_arrival <client name>
#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> arrived{false};

}  // namespace

int main(int argc, char** argv) {
    jack_client_t* client = jack_client_open(argc > 1 ? argv[1] : "leaver", JackNoStartServer, nullptr);
    if (client == nullptr) return 1;
    jack_set_client_registration_callback(
        client, [](const char*, int registered, void*) { arrived = arrived || registered != 0; }, nullptr);
    if (jack_activate(client) != 0) return 1;
    std::puts("ready");
    std::fflush(stdout);
    // The callback may not close the client itself; this thread does so at once.
    while (!arrived) usleep(50);
    jack_client_close(client);
    return 0;
}
