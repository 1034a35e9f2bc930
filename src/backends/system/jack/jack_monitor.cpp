// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/jack/jack_monitor.h"

#include <jack/jack.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "backends/system/jack/backend_logs.h"
#include "backends/system/jack/jack_wakeups.h"

namespace zelbrin::midi {

namespace {

// Notices is a private struct of JackMonitor, which a free function cannot name; as a template
// parameter it is supplied by the callbacks, which may. The callbacks call this first, so a change
// counts even when nobody listens or the port is not a MIDI input.
template <typename Notices>
Notices& countGraphChange(void* arg) {
    auto* notices = static_cast<Notices*>(arg);
    notices->graphVersion.fetch_add(1, std::memory_order_acq_rel);
    return *notices;
}

// Called after the callbacks have released the mutex: a listener that asks midiInputPorts or
// toldUnregistered takes that same non-recursive mutex and would otherwise deadlock.
template <typename Notices>
void tellPortsChanged(Notices& notices) {
    if (notices.listener != nullptr) notices.listener->portsChanged();
}

// The full name of the port with that id; empty when there is none. Reads only the
// memory libjack shares with the server.
std::string portName(jack_client_t* client, jack_port_id_t id) {
    const jack_port_t* port = jack_port_by_id(client, id);
    const char* name = port != nullptr ? jack_port_name(port) : nullptr;
    return name != nullptr ? name : std::string();
}

// Whether the port with that id is a MIDI input, read as the server holds it now.
bool isMidiInput(jack_client_t* client, jack_port_id_t id) {
    // An id that no longer resolves gives false, so a port that vanished before its registration
    // notice was handled does not enter midiInputs.
    const jack_port_t* port = jack_port_by_id(client, id);
    if (port == nullptr || (jack_port_flags(port) & JackPortIsInput) == 0) return false;
    const char* type = jack_port_type(port);
    return type != nullptr && std::strcmp(type, JACK_DEFAULT_MIDI_TYPE) == 0;
}

}  // namespace

// The map holds weak pointers, so a count lives as long as some monitor or call holds it. Once the
// last holder lets go, the next request for that server starts a new count at zero.
BlockedCallCount blockedCallsOfCurrentServer() {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<std::atomic<int>>> counts;
    const std::string server = currentJackServerName();
    std::lock_guard lock(mutex);
    // A server seen for the first time gets an empty weak pointer here, which locks to null just
    // as an expired one does, so both cases take the same branch below.
    std::weak_ptr<std::atomic<int>>& entry = counts[server];
    BlockedCallCount count = entry.lock();
    if (count == nullptr) {
        count = std::make_shared<std::atomic<int>>(0);
        entry = count;
    }
    return count;
}

std::shared_ptr<JackMonitor> JackMonitor::open(const std::string& clientName,
                                               std::shared_ptr<Listener> listener) {
    silenceBackendLogs();
    jack_client_t* client = nullptr;
    std::unique_ptr<JackClientLosses::Watched> watched;
    {
        const JackClientLosses::Opening opening(SteadyClock::now() + CallBound);
        jack_status_t status{};
        client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
        if (client == nullptr) return nullptr;
        watched = opening.watch();
    }

    // The constructor is private, out of reach of make_shared. From here on the monitor owns the
    // client, so a later early return closes it through the destructor.
    std::shared_ptr<JackMonitor> monitor(new JackMonitor);
    monitor->client_ = client;
    monitor->blocked_ = blockedCallsOfCurrentServer();
    monitor->name_ = jack_get_client_name(client);
    monitor->bufferSize_ = jack_get_buffer_size(client);
    monitor->sampleRate_ = jack_get_sample_rate(client);
    // PipeWire's libjack names itself in its version ("3.0.0.0 (using PipeWire 0.3.65)").
    monitor->pipeWire_ =
        std::string_view(jack_get_version_string()).find("PipeWire") != std::string_view::npos;
    // libjack gets this raw pointer as the callbacks' argument. The destructor's close holds a
    // share of the same Notices, so they outlast the monitor while that close runs.
    Notices* notices = monitor->notices_.get();
    // The callbacks read listener, client and watched without a lock, so all three are filled in
    // before any callback is registered.
    notices->listener = std::move(listener);
    notices->client = client;
    notices->watched = std::move(watched);
    jack_on_info_shutdown(
        client,
        [](jack_status_t, const char*, void* arg) {
            auto* notices = static_cast<Notices*>(arg);
            // Stored before the listener is told, so a listener that reacts by asking the
            // monitor's serverGone already gets true.
            notices->gone.store(true, std::memory_order_release);
            notices->watched->noticed();
            if (notices->listener != nullptr) notices->listener->serverGone();
            notices->watched->told();
        },
        notices);
    jack_set_port_registration_callback(
        client,
        [](jack_port_id_t id, int registered, void* arg) {
            Notices& notices = countGraphChange<Notices>(arg);
            // A client's ports are unregistered, for its peers, when it deactivates; they
            // stay in the server's list until it closes, which no notice tells of.
            const std::string name = portName(notices.client, id);
            // A port gone before its notice was read cannot be told apart: it counts.
            bool listed = name.empty();
            {
                std::lock_guard lock(notices.mutex);
                if (registered != 0) {
                    notices.unregistered.erase(name);
                    if (isMidiInput(notices.client, id)) {
                        notices.midiInputs.insert(name);
                        listed = true;
                    }
                } else {
                    notices.unregistered.insert(name);
                    // The erase stands first so that short-circuiting cannot skip it. A known MIDI
                    // input erases 1 and is told; an audio port erases 0 and stays untold; an
                    // empty name keeps the true set above.
                    listed = notices.midiInputs.erase(name) != 0 || listed;
                }
            }
            if (listed) tellPortsChanged(notices);
        },
        notices);
    jack_set_port_connect_callback(
        client,
        [](jack_port_id_t one, jack_port_id_t other, int connected, void* arg) {
            Notices& notices = countGraphChange<Notices>(arg);
            // Looking up two names is wasted work without a listener, and the change is already
            // counted. A port that has gone by now is passed on as an empty name.
            if (notices.listener == nullptr) return;
            notices.listener->connectionChanged(portName(notices.client, one),
                                                portName(notices.client, other), connected != 0);
        },
        notices);
    jack_set_port_rename_callback(
        client,
        [](jack_port_id_t id, const char* before, const char* after, void* arg) {
            Notices& notices = countGraphChange<Notices>(arg);
            bool listed = false;
            {
                std::lock_guard lock(notices.mutex);
                notices.unregistered.erase(before);
                // A port known under its old name needs no type lookup: with "a:in" in the set,
                // the erase gives 1 and the new name takes its place. For an unknown name the
                // port's present type decides.
                listed = notices.midiInputs.erase(before) != 0 || isMidiInput(notices.client, id);
                if (listed) notices.midiInputs.insert(after);
            }
            if (listed) tellPortsChanged(notices);
        },
        notices);
    // The notices only reach an active client; the ports from before come from the list.
    if (jack_activate(client) != 0) return nullptr;
    // Listing after activation leaves no gap: a port registered in between shows up in a notice,
    // in the list or in both, and the set absorbs the duplicate. The result is null when nothing
    // matches.
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
        {
            // The client is active by now, so libjack's thread may be changing the same sets.
            std::lock_guard lock(notices->mutex);
            for (const char** name = ports; *name != nullptr; ++name) notices->midiInputs.insert(*name);
        }
        jack_free(static_cast<void*>(ports));
    }
    return monitor;
}

// The lambda owns its name and listener, because it runs on another thread and may still be
// running after the caller has returned.
BoundedCall<std::shared_ptr<JackMonitor>> JackMonitor::startConnect(std::string clientName,
                                                                    std::shared_ptr<Listener> listener) {
    return BoundedCall<std::shared_ptr<JackMonitor>>(
        [name = std::move(clientName), listener = std::move(listener)] { return open(name, listener); });
}

std::shared_ptr<JackMonitor> JackMonitor::connect(const std::string& clientName,
                                                  SteadyClock::time_point deadline) {
    BoundedCall<std::shared_ptr<JackMonitor>> connecting = startConnect(clientName);
    if (!connecting.waitUntil(deadline)) return nullptr;
    // A null result means either that no answer came by the deadline or that open itself gave
    // null; callers cannot tell these apart.
    return connecting.take().value_or(nullptr);
}

// An atomic minimum: the deadline can be brought forward but not put back. After 500 is stored, a
// call with 800 changes nothing. A failed exchange reloads current, so the loop compares again
// with whatever another thread stored.
void JackMonitor::closeBy(SteadyClock::time_point deadline) {
    const SteadyClock::rep wanted = deadline.time_since_epoch().count();
    SteadyClock::rep current = closeBy_.load(std::memory_order_relaxed);
    while (wanted < current && !closeBy_.compare_exchange_weak(current, wanted, std::memory_order_relaxed)) {
    }
}

// Two sources are joined: this client's own shutdown notice, and the watch, which also covers
// losses told to other clients of the process.
bool JackMonitor::serverGone() const {
    if (notices_->gone.load(std::memory_order_acquire)) return true;
    return notices_->watched != nullptr && !notices_->watched->usable();
}

bool JackMonitor::answering() const {
    if (blocked_->load(std::memory_order_acquire) == 0) return true;
    // At 48000 Hz and 1024 frames a period is 21333 µs, so the wait is about 64 ms; at 64 frames
    // three periods make 3999 µs and the 20 ms floor applies. The ull factor matters, since a
    // million times 8192 overflows 32 bits. A sample rate of 0 also ends at the floor.
    const auto period =
        std::chrono::microseconds(sampleRate_ == 0 ? 0 : 1'000'000ull * bufferSize_ / sampleRate_);
    const auto wait = std::max<std::chrono::microseconds>(std::chrono::milliseconds(20), 3 * period);
    // The frame time moves when a cycle begins, so one frame of progress is enough to prove a new
    // cycle.
    return waitForFrames(cycleStartFrame(), 1, SteadyClock::now() + wait);
}

std::uint32_t JackMonitor::cycleStartFrame() const {
    // The check comes first because libjack may already have freed the client of a lost server.
    return serverGone() ? 0 : jack_last_frame_time(client_);
}

bool JackMonitor::waitForFrames(std::uint32_t startFrame, std::uint32_t frames,
                                std::chrono::milliseconds timeout) const {
    return waitForFrames(startFrame, frames, SteadyClock::now() + timeout);
}

bool JackMonitor::waitForFrames(std::uint32_t startFrame, std::uint32_t frames,
                                SteadyClock::time_point deadline) const {
    for (;;) {
        // Unsigned difference: the frame time wraps around. A reading of a gone server
        // (0) counts for nothing.
        const std::uint32_t now = cycleStartFrame();
        // Checked after the reading, since the server can go between the two. Otherwise the 0 read
        // from a gone server could look like a large step forward.
        if (serverGone()) return false;
        // From 0xFFFFFF00 to 0x00000100 the difference is 512, as if no wrap had happened. This
        // comes before the deadline check, so even a deadline already past gets one reading.
        if (static_cast<std::uint32_t>(now - startFrame) >= frames) return true;
        if (SteadyClock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
}

std::vector<std::string> JackMonitor::connectionsOf(const std::string& portName) const {
    std::vector<std::string> names;
    if (serverGone()) return names;
    jack_port_t* port = jack_port_by_name(client_, portName.c_str());
    if (port == nullptr) return names;
    const char** connections = jack_port_get_all_connections(client_, port);
    if (connections == nullptr) return names;
    // The names are copied out before the array is given back to jack_free.
    for (const char** name = connections; *name != nullptr; ++name) names.emplace_back(*name);
    jack_free(static_cast<void*>(connections));
    return names;
}

bool JackMonitor::connected(const std::string& portName, const std::string& otherPort) const {
    if (serverGone()) return false;
    const std::vector<std::string> names = connectionsOf(portName);
    // Names are compared exactly, so otherPort must be a full port name. An unknown portName gives
    // an empty list and therefore false.
    return std::find(names.begin(), names.end(), otherPort) != names.end();
}

std::vector<std::string> JackMonitor::midiInputPorts() const {
    std::vector<std::string> names;
    if (serverGone()) return names;
    // Read afresh from the server's list, which also keeps its order; the midiInputs set serves to
    // judge notices, not to answer this call.
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    if (ports == nullptr) return names;
    {
        std::lock_guard lock(notices_->mutex);
        for (const char** name = ports; *name != nullptr; ++name) {
            if (notices_->unregistered.count(*name) == 0) names.emplace_back(*name);
        }
    }
    jack_free(static_cast<void*>(ports));
    return names;
}

// A port that was present before this client opened and has had no notice gives false, as does a
// name that never existed.
bool JackMonitor::toldUnregistered(const std::string& portName) const {
    std::lock_guard lock(notices_->mutex);
    return notices_->unregistered.count(portName) != 0;
}

JackMonitor::~JackMonitor() {
    if (client_ == nullptr) return;
    // A client of a server that has shut down is left as it is: libjack frees it at the
    // process's next open (see JackClientLosses), and one freed there must not be closed.
    if (serverGone()) return;
    // The close waits on the server. One that does not answer is not waited for again:
    // the close goes on alone, holding what the client's callbacks write until it ends.
    SteadyClock::time_point deadline =
        std::min(SteadyClock::now() + CallBound,
                 SteadyClock::time_point(SteadyClock::duration(closeBy_.load(std::memory_order_relaxed))));
    // answering returns at once unless an earlier call is blocked. If it finds a stall, the
    // deadline becomes now and the close is not waited for. With the deadline already past, the
    // check is skipped.
    if (deadline > SteadyClock::now() && !answering()) deadline = SteadyClock::now();
    callBefore(
        deadline,
        [client = client_, notices = notices_] {
            // Asked again inside the call: the server may have been lost since the destructor's
            // own check.
            if (!notices->gone.load(std::memory_order_acquire) && notices->watched->usable())
                jack_client_close(client);
            return true;
        },
        blocked_);
}

// One deadline covers both halves: if connecting takes 700 ms of the 900, the probe's close, run
// as it goes out of scope on return, is waited for at most 200 ms.
bool jackServerRunning() {
    const SteadyClock::time_point deadline = SteadyClock::now() + JackMonitor::CallBound;
    const std::shared_ptr<JackMonitor> probe = JackMonitor::connect("Zelbrin probe", deadline);
    if (probe == nullptr) return false;
    probe->closeBy(deadline);
    return true;
}

}  // namespace zelbrin::midi
