// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/ports/rtmidi_ports.h"

#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "backends/system/jack/backend_logs.h"
#include "backends/system/jack/jack_monitor.h"
#include "backends/system/ports/port_watch.h"
#include "backends/system/ports/rtmidi_client.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {

bool alsaSequencerAvailable() {
    silenceBackendLogs();
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) return false;
    snd_seq_close(seq);
    return true;
}

RtMidiPorts::RtMidiPorts(std::string clientName, bool useAlsa, bool useJack, PortWatch* watch)
    : clientName_(std::move(clientName)), useAlsa_(useAlsa), useJack_(useJack), watch_(watch) {
    silenceBackendLogs();
    if (useJack_) startConnecting();
}

RtMidiPorts::~RtMidiPorts() {
    shutdown(SteadyClock::now() + JackMonitor::CallBound);
}

void RtMidiPorts::shutdown(SteadyClock::time_point deadline) {
    // A connection still under way is waited for while it may yet answer, then closed
    // with the rest.
    if (connecting_.valid() && connecting_.waitUntil(std::min(deadline, connectingUntil_))) {
        jackMonitor_ = connecting_.take().value_or(nullptr);
    }
    connecting_.abandon();
    if (jackMonitor_ != nullptr) jackMonitor_->closeBy(deadline);
    jackMonitor_.reset();
}

void RtMidiPorts::startConnecting() {
    connecting_ = JackMonitor::startConnect(clientName_ + " monitor",
                                            watch_ != nullptr ? watch_->jackListener() : nullptr);
    connectingUntil_ = SteadyClock::now() + JackMonitor::CallBound;
}

std::shared_ptr<JackMonitor> RtMidiPorts::liveJackMonitor(SteadyClock::time_point deadline) {
    if (!useJack_) return nullptr;
    if (jackMonitor_ != nullptr && !jackMonitor_->serverGone()) return jackMonitor_;
    jackMonitor_.reset();
    // The server died or never ran: look again, a new one may be up by now. A look still
    // under way past its bound (a server that does not answer) is not started again.
    if (!connecting_.valid()) startConnecting();
    if (!connecting_.waitUntil(std::min(deadline, connectingUntil_))) return nullptr;
    jackMonitor_ = connecting_.take().value_or(nullptr);
    const bool found = jackMonitor_ != nullptr && !jackMonitor_->serverGone();
    if (found) ++serversFound_;
    if (watch_ != nullptr) {
        if (found) {
            watch_->jackServerFound();
        } else {
            watch_->lookForJackServer();
        }
    }
    return jackMonitor_;
}

bool RtMidiPorts::jackRunning() const {
    return jackMonitor_ != nullptr && !jackMonitor_->serverGone();
}

MidiResult RtMidiPorts::jackServer(SteadyClock::time_point deadline, std::shared_ptr<JackMonitor>* monitor) {
    *monitor = liveJackMonitor(deadline);
    if (*monitor == nullptr) return connecting_.valid() ? result::ServerNotResponding : result::DeviceGone;
    if (!(*monitor)->answering()) return result::ServerNotResponding;
    return result::NoError;
}

bool isClientsPort(const std::string& clientName, const std::string& name) {
    const std::string client = name.substr(0, name.find(':'));
    if (client == clientName) return true;
    // JACK makes a taken client name unique with "-NN".
    if (client.size() > clientName.size() + 1 && client.compare(0, clientName.size(), clientName) == 0 &&
        client[clientName.size()] == '-') {
        for (std::size_t i = clientName.size() + 1; i < client.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(client[i]))) return false;
        }
        return true;
    }
    return false;
}

bool RtMidiPorts::isOwnPort(const std::string& name) const {
    return isClientsPort(clientName_, name);
}

std::vector<PortEntry> RtMidiPorts::list() {
    std::vector<PortEntry> ports;
    auto add = [&](PortSystem system, std::string name) {
        if (!name.empty() && !isOwnPort(name)) ports.push_back({system, std::move(name)});
    };
    if (useAlsa_ && alsaSequencerAvailable()) {
        RtMidiErrorRecord errors;
        const std::unique_ptr<RtMidiOut> lister = makeAlsaRtMidiOut(clientName_, &errors);
        if (lister != nullptr) {
            const unsigned int count = lister->getPortCount();
            for (unsigned int i = 0; i < count; ++i) add(PortSystem::Alsa, lister->getPortName(i));
        }
    }
    // JACK's ports are read through the monitor's client rather than a client opened for
    // the listing: one JACK client fewer to open and close at every reading, and the
    // reading itself never waits on the server.
    if (const std::shared_ptr<JackMonitor> monitor = liveJackMonitor(SteadyClock::time_point::max())) {
        for (std::string& name : monitor->midiInputPorts()) add(PortSystem::Jack, std::move(name));
    }
    return ports;
}

bool RtMidiPorts::present(const PortEntry& entry) {
    const std::vector<PortEntry> now = list();
    return std::find(now.begin(), now.end(), entry) != now.end();
}

std::unique_ptr<RtMidiOutPort> RtMidiPorts::port(const PortEntry& entry) {
    return std::make_unique<RtMidiOutPort>(*this, entry);
}

}  // namespace zelbrin::midi
