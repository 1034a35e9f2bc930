// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/ports/jack_midi.h"

#include <utility>

#include "backends/system/jack/jack_midi_client.h"
#include "backends/system/jack/jack_monitor.h"
#include "backends/system/ports/jack_out_port.h"
#include "backends/system/ports/rtmidi_ports.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {

JackMidi::JackMidi(RtMidiPorts& ports, std::shared_ptr<InputListenerSlot> listener, Gate gate)
    : ports_(ports), listener_(std::move(listener)), gate_(std::move(gate)) {}

JackMidi::~JackMidi() {
    shutdown(SteadyClock::now() + JackMonitor::CallBound);
}

void JackMidi::tellSourceGone() {
    InputEvent gone;
    gone.kind = InputEvent::Kind::SourceGone;
    (*listener_)(gone);
}

void JackMidi::Published::set(const std::shared_ptr<JackMidiClient>& opened) {
    std::lock_guard lock(mutex);
    if (stopped) return;
    client = opened;
    inputName = opened != nullptr ? opened->inputName() : std::string();
}

void JackMidi::setClient(std::shared_ptr<JackMidiClient> client) {
    if (client_ != nullptr) {
        // Its server has gone, and with it whatever was connected to its input.
        client_->close(SteadyClock::now());
        tellSourceGone();
    }
    client_ = std::move(client);
    published_->set(client_);
}

void JackMidi::takeOpened() {
    if (!opening_.valid() || !opening_.waitUntil(SteadyClock::now())) return;
    // One whose server went meanwhile is taken too: its input's sources go with it.
    std::shared_ptr<JackMidiClient> opened = opening_.take().value_or(nullptr);
    if (opened != nullptr) setClient(std::move(opened));
}

void JackMidi::startOpening(const std::shared_ptr<JackMonitor>& monitor, bool gated) {
    cutShort_ = std::make_shared<std::atomic<bool>>(!gated);
    opening_ = BoundedCall<std::shared_ptr<JackMidiClient>>(
        [name = ports_.clientName(), monitor, listener = listener_, gate = gated ? gate_ : nullptr,
         cutShort = cutShort_, published = published_] {
            if (gate) gate(*cutShort);
            std::shared_ptr<JackMidiClient> opened = JackMidiClient::open(
                name, monitor, [listener](const InputEvent& event) { (*listener)(event); });
            if (opened != nullptr) published->set(opened);
            return opened;
        },
        monitor->blockedCalls());
}

void JackMidi::openMissing() {
    takeOpened();
    if (opening_.valid()) return;
    if (client_ != nullptr && !client_->serverGone()) return;
    if (client_ != nullptr) setClient(nullptr);
    if (!ports_.uses(PortSystem::Jack) || !ports_.jackRunning()) return;
    std::shared_ptr<JackMonitor> monitor;
    if (ports_.jackServer(SteadyClock::now(), &monitor) != result::NoError) return;
    startOpening(monitor, true);
}

MidiResult JackMidi::clientOn(const std::shared_ptr<JackMonitor>& monitor, SteadyClock::time_point deadline,
                              std::shared_ptr<JackMidiClient>* client) {
    takeOpened();
    const auto onServer = [&monitor](const std::shared_ptr<JackMidiClient>& c) {
        return c != nullptr && c->monitor() == monitor && !c->serverGone();
    };
    if (!onServer(client_) && client_ != nullptr) setClient(nullptr);
    if (client_ == nullptr) {
        // An opening on a server gone ends at once, or is given up on here.
        if (!opening_.valid()) startOpening(monitor, false);
        cutShort_->store(true, std::memory_order_release);
        if (!opening_.waitUntil(deadline)) return result::ServerNotResponding;
        takeOpened();
        if (client_ == nullptr && !monitor->serverGone()) {
            // That opening was for a server before this one.
            startOpening(monitor, false);
            if (!opening_.waitUntil(deadline)) return result::ServerNotResponding;
            takeOpened();
        }
    }
    if (!onServer(client_)) return monitor->serverGone() ? result::DeviceGone : result::Allocated;
    *client = client_;
    return result::NoError;
}

std::unique_ptr<JackOutPort> JackMidi::port(const PortEntry& entry) {
    return std::make_unique<JackOutPort>(*this, ports_, entry);
}

bool JackMidi::takeOutput(const JackOutPort* port) {
    if (outputUser_ != nullptr && outputUser_ != port) return false;
    outputUser_ = port;
    return true;
}

void JackMidi::releaseOutput(const JackOutPort* port) {
    if (outputUser_ == port) outputUser_ = nullptr;
}

std::string JackMidi::inputPortName() const {
    std::lock_guard lock(published_->mutex);
    return published_->inputName;
}

void JackMidi::connectionChanged(const std::string& one, const std::string& other, bool connected) {
    if (connected) return;
    std::shared_ptr<JackMidiClient> client;
    {
        std::lock_guard lock(published_->mutex);
        if (one != published_->inputName && other != published_->inputName) return;
        client = published_->client.lock();
    }
    if (client != nullptr) client->noteSourceGone();
}

void JackMidi::shutdown(SteadyClock::time_point deadline) {
    {
        std::lock_guard lock(published_->mutex);
        published_->stopped = true;
        published_->client.reset();
        published_->inputName.clear();
    }
    if (cutShort_ != nullptr) cutShort_->store(true, std::memory_order_release);
    if (opening_.valid() && opening_.waitUntil(deadline)) {
        std::shared_ptr<JackMidiClient> opened = opening_.take().value_or(nullptr);
        if (opened != nullptr) opened->close(deadline);
    }
    opening_.abandon();
    if (client_ != nullptr) client_->close(deadline);
    client_.reset();
}

}  // namespace zelbrin::midi
