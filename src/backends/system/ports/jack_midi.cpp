// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/ports/jack_midi.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "backends/system/jack/jack_midi_client.h"
#include "backends/system/jack/jack_monitor.h"
#include "backends/system/ports/jack_out_port.h"
#include "backends/system/ports/rtmidi_ports.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {

// Keeps one JACK client open and shares it with the output ports and other threads. openMissing
// and clientOn start an opening as a bounded call, and takeOpened later moves its result into
// client_ under mutex_. The opening also writes its client to published_, whose own mutex lets
// inputPortName and connectionChanged read it without waiting for mutex_. Where both locks are
// held, mutex_ is taken first. shutdown marks both sides stopped, so that an opening which ends
// late changes nothing here.
JackMidi::JackMidi(RtMidiPorts& ports, std::shared_ptr<InputListenerSlot> listener, Gate gate)
    : ports_(ports), name_(ports.clientName()), listener_(std::move(listener)), gate_(std::move(gate)) {}

JackMidi::~JackMidi() {
    shutdown(SteadyClock::now() + JackMonitor::CallBound);
}

// setClient calls this with mutex_ held, so a listener must not call openMissing or clientOn from
// within this notice: the mutex is not recursive.
void JackMidi::tellSourceGone() {
    InputEvent gone;
    gone.kind = InputEvent::Kind::SourceGone;
    (*listener_)(gone);
}

void JackMidi::Published::set(const std::shared_ptr<JackMidiClient>& opened) {
    std::lock_guard lock(mutex);
    // An opening given up on may end after shutdown; its client must not show up again.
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
    // For a client just opened this repeats what its opening wrote; for null it clears the name,
    // so that later notices match no input.
    published_->set(client_);
}

void JackMidi::takeOpened() {
    if (!opening_.valid() || !opening_.waitUntil(SteadyClock::now())) return;
    // One whose server went meanwhile is taken too: its input's sources go with it.
    std::shared_ptr<JackMidiClient> opened = opening_.take().value_or(nullptr);
    if (opened != nullptr) setClient(std::move(opened));
}

void JackMidi::startOpening(const std::shared_ptr<JackMonitor>& monitor, bool gated) {
    // Each opening has a flag of its own, as an earlier one may still hold the last. Without the
    // gate it starts out set.
    cutShort_ = std::make_shared<std::atomic<bool>>(!gated);
    openingOn_ = monitor;
    // The call captures copies and shared pointers but never this, because it may still run once
    // this object has gone.
    opening_ = BoundedCall<std::shared_ptr<JackMidiClient>>(
        [name = name_, monitor, listener = listener_, gate = gated ? gate_ : nullptr, cutShort = cutShort_,
         published = published_] {
            if (gate) gate(*cutShort);
            std::shared_ptr<JackMidiClient> opened = JackMidiClient::open(
                name, monitor, [listener](const InputEvent& event) { (*listener)(event); });
            if (opened != nullptr) published->set(opened);
            return opened;
        },
        monitor->blockedCalls());
}

void JackMidi::openMissing() {
    const std::lock_guard lock(mutex_);
    if (stopped_) return;
    takeOpened();
    if (opening_.valid()) return;
    if (client_ != nullptr && !client_->serverGone()) return;
    if (client_ != nullptr) setClient(nullptr);
    if (!ports_.uses(PortSystem::Jack) || !ports_.jackRunning()) return;
    std::shared_ptr<JackMonitor> monitor;
    if (ports_.jackServer(SteadyClock::now(), &monitor) != result::NoError) return;
    startOpening(monitor, true);
}

MidiResult JackMidi::clientOn(std::shared_ptr<JackMonitor> monitor, SteadyClock::time_point deadline,
                              std::shared_ptr<JackMidiClient>* client) {
    std::unique_lock lock(mutex_);
    if (monitor == nullptr) monitor = openingOn_;
    if (monitor == nullptr) return result::DeviceGone;
    // Any live monitor of the server will do: two servers of one name never run at once,
    // and a client of one that went counts as gone from the next open on (see
    // JackClientLosses), as its monitors do.
    const auto onServer = [&monitor](const std::shared_ptr<JackMidiClient>& c) {
        return c != nullptr && !c->serverGone() && !monitor->serverGone();
    };
    bool waited = false;  // for an opening that has ended since
    // Usually two rounds: the first starts or finds an opening and waits for it, the second takes
    // its client. If that opening was for another server, the second round starts one on monitor's
    // instead of reporting a refusal.
    for (;;) {
        if (stopped_) return result::DeviceGone;
        takeOpened();
        if (onServer(client_)) {
            *client = client_;
            return result::NoError;
        }
        if (client_ != nullptr && client_->serverGone()) setClient(nullptr);
        if (monitor->serverGone()) return result::DeviceGone;
        if (!opening_.valid()) {
            // One on this server ended without a client: it refused the client.
            if (waited && openingOn_ == monitor) return result::Allocated;
            startOpening(monitor, false);
        }
        // Hurries an opening that openMissing started through the gate; for one started just
        // above, the flag is set already.
        cutShort_->store(true, std::memory_order_release);
        // Taken under the lock, since another thread may take or replace opening_ while this one
        // waits without it.
        const auto opening = opening_.watch();
        lock.unlock();
        // In slices, so that a shutdown meanwhile is seen.
        bool ended = false;
        while (!ended && SteadyClock::now() < deadline) {
            // With 50 ms left the slices are 20, 20 and 10 ms.
            ended = opening.waitUntil(std::min(deadline, SteadyClock::now() + std::chrono::milliseconds(20)));
            const std::lock_guard check(mutex_);
            if (stopped_) return result::DeviceGone;
        }
        lock.lock();
        // The opening is not cancelled: it stays in opening_, where a later call can take its
        // client.
        if (!ended) return result::ServerNotResponding;
        waited = true;
    }
}

std::unique_ptr<JackOutPort> JackMidi::port(const PortEntry& entry) {
    return std::make_unique<JackOutPort>(*this, ports_, entry);
}

bool JackMidi::takeOutput(const JackOutPort* port) {
    // A port that already holds the output gets true again. The pointer is only compared, never
    // followed.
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
        // The input may be named on either side. While no client is open the name is empty and the
        // client null, so even a match of empty names tells nothing.
        if (one != published_->inputName && other != published_->inputName) return;
        client = published_->client.lock();
    }
    // Called after the lock is released, with a strong reference that keeps the client alive
    // through the call even if the listing thread lets go of it meanwhile.
    if (client != nullptr) client->noteSourceGone();
}

void JackMidi::shutdown(SteadyClock::time_point deadline) {
    std::unique_lock lock(mutex_);
    stopped_ = true;
    {
        std::lock_guard published(published_->mutex);
        published_->stopped = true;
        published_->client.reset();
        published_->inputName.clear();
    }
    // Releases an opening still held at the gate, so that it has a chance to end before the
    // deadline.
    if (cutShort_ != nullptr) cutShort_->store(true, std::memory_order_release);
    // Moved out so that the waits below hold no lock: a thread waiting in clientOn needs mutex_ to
    // see stopped_ and return.
    BoundedCall<std::shared_ptr<JackMidiClient>> opening = std::move(opening_);
    std::shared_ptr<JackMidiClient> client = std::move(client_);
    lock.unlock();
    // An opening that ends in time hands over a client nobody else will take, so it is closed
    // here.
    if (opening.valid() && opening.waitUntil(deadline)) {
        std::shared_ptr<JackMidiClient> opened = opening.take().value_or(nullptr);
        if (opened != nullptr) opened->close(deadline);
    }
    opening.abandon();
    if (client != nullptr) client->close(deadline);
}

}  // namespace zelbrin::midi
