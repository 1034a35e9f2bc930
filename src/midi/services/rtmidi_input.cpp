#include "midi/services/rtmidi_input.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "midi/services/jack_client_losses.h"
#include "midi/services/jack_monitor.h"
#include "midi/services/port_watch.h"
#include "midi/services/result_codes.h"
#include "midi/services/rtmidi_client.h"
#include "midi/services/rtmidi_ports.h"
#include "midi/services/shared_callback.h"

namespace zelbrin::midi {

using namespace std::chrono_literals;

namespace {
const char* const PortName = "in";
}  // namespace

// What RtMidi's callbacks and the watch reach; shared with every port, and with an open
// under way, so it outlives whichever goes last.
struct RtMidiInput::Sink {
    SharedCallback<const InputEvent&> listener;
    std::mutex namesMutex;
    std::string jackName;  // full names of the open ports, empty while none is
    std::string alsaName;

    void setName(PortSystem system, std::string name) {
        std::lock_guard lock(namesMutex);
        (system == PortSystem::Jack ? jackName : alsaName) = std::move(name);
    }
    std::string name(PortSystem system) {
        std::lock_guard lock(namesMutex);
        return system == PortSystem::Jack ? jackName : alsaName;
    }
};

// One RtMidi input with what its callbacks use.
struct RtMidiInput::Port {
    std::shared_ptr<Sink> sink;
    std::unique_ptr<RtMidiErrorRecord> errors = std::make_unique<RtMidiErrorRecord>();
    std::unique_ptr<RtMidiIn> in;
    std::shared_ptr<JackMonitor> monitor;  // JACK: its server
    std::uint64_t lossesAtOpen = 0;        // JACK: see JackClientLosses
    std::string name;

    Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    // For JACK this waits on the server: callers that must not block destroy it through
    // a bounded call.
    ~Port() {
        if (in == nullptr || monitor == nullptr) return;  // ALSA closes at once
        if (readyJackClientForClose(*in, *monitor, lossesAtOpen)) {
            in.reset();
            return;
        }
        // Left unclosed, as the outputs are (see RtMidiClient), with what its callbacks use.
        static_cast<void>(in.release());
        static_cast<void>(errors.release());
        static_cast<void>(new std::shared_ptr<Sink>(std::move(sink)));
    }
};

namespace {

// On RtMidi's thread: the JACK process cycle, or the ALSA input thread.
void onRtMidiMessage(double, std::vector<unsigned char>* message, void* data) {
    if (message == nullptr || message->empty()) return;
    const std::uint8_t status = (*message)[0];
    if (status < 0x80 || status >= 0xF0) return;
    const std::uint8_t kind = status & 0xF0;
    const std::size_t size = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    if (message->size() < size) return;
    InputEvent event;
    event.size = static_cast<std::uint8_t>(size);
    std::copy_n(message->begin(), size, event.bytes.begin());
    static_cast<RtMidiInput::Sink*>(data)->listener(event);
}

// An input of system, its port named "in", told to sink; null when RtMidi refuses.
std::unique_ptr<RtMidiInput::Port> openPort(PortSystem system, const std::string& clientName,
                                            const std::shared_ptr<RtMidiInput::Sink>& sink) {
    auto port = std::make_unique<RtMidiInput::Port>();
    port->sink = sink;
    // RtMidi opens its JACK client in one of these; see JackClientLosses.
    std::optional<JackClientLosses::Opening> opening;
    if (system == PortSystem::Jack) opening.emplace(SteadyClock::now() + JackMonitor::CallBound);
    try {
        port->in = std::make_unique<RtMidiIn>(
            system == PortSystem::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA, clientName);
    } catch (const RtMidiError&) {
        return nullptr;
    }
    recordErrorsIn(*port->in, port->errors.get());
    port->in->setCallback(&onRtMidiMessage, sink.get());
    port->in->ignoreTypes(true, true, true);
    port->in->openVirtualPort(PortName);
    if (opening) port->lossesAtOpen = opening->lossesAfter();
    if (port->errors->failed) return nullptr;
    return port;
}

// The JACK port, on a thread of its own: it waits on the server. Its full name is that
// of the port of ours named "in" that the server did not list before.
std::unique_ptr<RtMidiInput::Port> openJackPort(const std::string& clientName,
                                                const std::shared_ptr<RtMidiInput::Sink>& sink,
                                                std::shared_ptr<JackMonitor> monitor,
                                                const std::vector<std::string>& before) {
    std::unique_ptr<RtMidiInput::Port> port = openPort(PortSystem::Jack, clientName, sink);
    if (port == nullptr) return nullptr;
    port->monitor = std::move(monitor);
    const std::string suffix = std::string(":") + PortName;
    for (int tries = 0; tries < 100 && port->name.empty(); ++tries) {
        for (const std::string& name : port->monitor->midiInputPorts()) {
            const bool ours = isClientsPort(clientName, name) && name.size() > suffix.size() &&
                              name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
            if (ours && std::find(before.begin(), before.end(), name) == before.end()) port->name = name;
        }
        if (port->name.empty()) std::this_thread::sleep_for(2ms);
    }
    sink->setName(PortSystem::Jack, port->name);
    return port;
}

}  // namespace

RtMidiInput::RtMidiInput(RtMidiPorts& ports, PortWatch& watch, std::function<void()> beforeJackOpen)
    : ports_(ports),
      watch_(watch),
      beforeJackOpen_(std::move(beforeJackOpen)),
      sink_(std::make_shared<Sink>()) {
    watch_.setConnectionChanged(
        [sink = sink_](PortSystem system, const std::string& one, const std::string& other, bool connected) {
            if (connected) return;
            const std::string mine = sink->name(system);
            if (mine.empty() || (one != mine && other != mine)) return;
            InputEvent gone;
            gone.kind = InputEvent::Kind::SourceGone;
            sink->listener(gone);
        });
}

RtMidiInput::~RtMidiInput() {
    shutdown(SteadyClock::now() + JackMonitor::CallBound);
}

void RtMidiInput::setInputListener(InputListener listener) {
    sink_->listener.set(std::move(listener));
}

std::string RtMidiInput::jackPortName() const {
    return sink_->name(PortSystem::Jack);
}

std::string RtMidiInput::alsaPortName() const {
    return sink_->name(PortSystem::Alsa);
}

void RtMidiInput::takeOpenedJackPort() {
    if (!openingJack_.valid() || !openingJack_.waitUntil(SteadyClock::now())) return;
    std::optional<std::unique_ptr<Port>> opened = openingJack_.take();
    if (opened && *opened != nullptr) jack_ = std::move(*opened);
}

void RtMidiInput::openMissing() {
    if (!alsaTried_ && ports_.uses(PortSystem::Alsa)) {
        alsaTried_ = true;
        if (alsaSequencerAvailable()) alsa_ = openPort(PortSystem::Alsa, ports_.clientName(), sink_);
        if (alsa_ != nullptr) sink_->setName(PortSystem::Alsa, ports_.clientName() + ":" + PortName);
    }
    takeOpenedJackPort();
    if (openingJack_.valid()) return;
    if (jack_ != nullptr && !jack_->monitor->serverGone()) return;
    if (jack_ != nullptr) {
        // Its server has gone, and with it whatever was connected: the sources went.
        sink_->setName(PortSystem::Jack, {});
        jack_.reset();
        InputEvent gone;
        gone.kind = InputEvent::Kind::SourceGone;
        sink_->listener(gone);
    }
    if (!ports_.uses(PortSystem::Jack) || !ports_.jackRunning()) return;
    std::shared_ptr<JackMonitor> monitor;
    if (ports_.jackServer(SteadyClock::now(), &monitor) != result::NoError) return;
    openingJack_ = BoundedCall<std::unique_ptr<Port>>(
        [name = ports_.clientName(), sink = sink_, monitor, before = monitor->midiInputPorts(),
         gate = beforeJackOpen_] {
            if (gate) gate();
            return openJackPort(name, sink, monitor, before);
        },
        monitor->blockedCalls());
}

void RtMidiInput::shutdown(SteadyClock::time_point deadline) {
    watch_.setConnectionChanged(nullptr);
    sink_->listener.set(nullptr);
    if (openingJack_.valid() && openingJack_.waitUntil(deadline)) takeOpenedJackPort();
    openingJack_.abandon();
    if (jack_ != nullptr) {
        const BlockedCallCount blocked = jack_->monitor->blockedCalls();
        if (deadline > SteadyClock::now() && !jack_->monitor->answering()) deadline = SteadyClock::now();
        callBefore(
            deadline,
            [port = std::move(jack_)]() mutable {
                port.reset();
                return true;
            },
            blocked);
    }
    alsa_.reset();
}

}  // namespace zelbrin::midi
