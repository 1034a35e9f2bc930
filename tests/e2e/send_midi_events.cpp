// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK sender of the end-to-end tests: a client with one MIDI output "out" that, once
// connected to the target port, writes the events given, each as one JACK event of its
// own in a cycle of its own, prints "sent" and stays until SIGINT or SIGTERM, so that the
// receiver sees no source go meanwhile. An event is its bytes in hex, joined by commas:
// "f0,7d,01" is a SysEx begun and never ended.
//   send_midi_events <client name> <target port> <event>...
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<jack_midi_data_t>> events;
std::atomic<std::size_t> next{0};
std::atomic<bool> sending{false};
std::atomic<bool> stop{false};
jack_port_t* out = nullptr;

int process(jack_nframes_t frames, void*) {
    void* buffer = jack_port_get_buffer(out, frames);
    jack_midi_clear_buffer(buffer);
    if (!sending.load()) return 0;
    const std::size_t i = next.load();
    if (i < events.size() && jack_midi_event_write(buffer, 0, events[i].data(), events[i].size()) == 0)
        next.store(i + 1);
    return 0;
}

bool parse(const char* text, std::vector<jack_midi_data_t>* bytes) {
    std::stringstream in(text);
    for (std::string byte; std::getline(in, byte, ',');) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(byte.c_str(), &end, 16);
        if (byte.empty() || *end != '\0' || value > 0xFF) return false;
        bytes->push_back(static_cast<jack_midi_data_t>(value));
    }
    return !bytes->empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: send_midi_events <client name> <target port> <event>...\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        events.emplace_back();
        if (!parse(argv[i], &events.back())) {
            std::fprintf(stderr, "not an event: %s\n", argv[i]);
            return 2;
        }
    }
    jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, nullptr);
    if (client == nullptr) return 1;
    out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (out == nullptr || jack_set_process_callback(client, &process, nullptr) != 0 ||
        jack_activate(client) != 0)
        return 1;
    signal(SIGINT, [](int) { stop = true; });
    signal(SIGTERM, [](int) { stop = true; });
    if (jack_connect(client, jack_port_name(out), argv[2]) != 0) {
        std::fprintf(stderr, "could not connect to %s\n", argv[2]);
        return 1;
    }
    // The connection carries events from a cycle after the server applied it; a tenth of a
    // second is many cycles.
    while (!stop && !jack_port_connected_to(out, argv[2])) usleep(1000);
    usleep(100000);
    sending = true;
    while (!stop && next.load() < events.size()) usleep(1000);
    std::puts("sent");
    std::fflush(stdout);
    while (!stop) usleep(10000);
    jack_client_close(client);
    return 0;
}
