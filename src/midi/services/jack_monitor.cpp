/*
 * Keeps a JACK client active so that its shutdown callback can set a shared flag once the server
 * goes. The port and frame queries test that flag before they call libjack, and answer with an
 * empty list or 0 when it is set. The destructor tests it too, to decide whether the client may be
 * closed.
 */
#include "midi/services/jack_monitor.h"

#include <jack/jack.h>

#include <thread>

#include "midi/services/backend_logs.h"

namespace zelbrin::midi {

namespace {

void onShutdown(jack_status_t, const char*, void* arg) {
    static_cast<std::atomic<bool>*>(arg)->store(true, std::memory_order_release);
}

}  // namespace

std::shared_ptr<JackMonitor> JackMonitor::connect(const std::string& clientName) {
    silenceBackendLogs();
    jack_status_t status{};
    jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (client == nullptr) return nullptr;

    // From here the monitor owns the client: if activation fails below, its destructor closes it.
    std::shared_ptr<JackMonitor> monitor(new JackMonitor);
    monitor->client_ = client;
    monitor->name_ = jack_get_client_name(client);
    monitor->bufferSize_ = jack_get_buffer_size(client);
    monitor->sampleRate_ = jack_get_sample_rate(client);
    // Set before activation, since libjack takes no callbacks for an active client.
    jack_on_info_shutdown(client, &onShutdown, monitor->gone_.get());
    // The shutdown notice only reaches an active client.
    if (jack_activate(client) != 0) return nullptr;
    return monitor;
}

std::uint32_t JackMonitor::cycleStartFrame() const {
    return serverGone() ? 0 : jack_last_frame_time(client_);
}

// Across the wrap, a start of 0xFFFFFF00 and a current frame of 0x100 differ by 512, so a wait for
// 512 frames ends there.
bool JackMonitor::waitForFrames(std::uint32_t startFrame, std::uint32_t frames,
                                std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Unsigned difference: the frame time wraps around.
    while (static_cast<std::uint32_t>(cycleStartFrame() - startFrame) < frames) {
        // Tested after the frames, so a wait already met succeeds even with a timeout of zero.
        if (serverGone() || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return true;
}

std::vector<std::string> JackMonitor::connectionsOf(const std::string& portName) const {
    std::vector<std::string> names;
    if (serverGone()) return names;
    jack_port_t* port = jack_port_by_name(client_, portName.c_str());
    if (port == nullptr) return names;
    // Unlike jack_port_get_connections, this also serves ports that belong to other clients.
    const char** connections = jack_port_get_all_connections(client_, port);
    if (connections == nullptr) return names;
    for (const char** name = connections; *name != nullptr; ++name) names.emplace_back(*name);
    // The names are copied by now; the array is libjack's allocation, so jack_free releases it.
    jack_free(static_cast<void*>(connections));
    return names;
}

std::vector<std::string> JackMonitor::midiInputPorts() const {
    std::vector<std::string> names;
    if (serverGone()) return names;
    // JackPortIsInput selects ports that receive data, which are the ones an output can connect
    // to.
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    if (ports == nullptr) return names;
    for (const char** name = ports; *name != nullptr; ++name) names.emplace_back(*name);
    jack_free(static_cast<void*>(ports));
    return names;
}

JackMonitor::~JackMonitor() {
    // libjack crashes when a client of a server that has shut down is closed, so such a
    // client is left as it is: a few kilobytes, once per server that went away.
    if (client_ != nullptr && !serverGone()) jack_client_close(client_);
}

// The temporary monitor goes before this returns, so the answer holds only for that moment.
bool jackServerRunning() {
    return JackMonitor::connect("Zelbrin probe") != nullptr;
}

}  // namespace zelbrin::midi
