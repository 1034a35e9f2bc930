#include "midi/services/rtmidi_ports.h"

#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <utility>

#include "midi/services/backend_logs.h"
#include "midi/services/jack_monitor.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {

namespace {

void recordError(RtMidiError::Type type, const std::string& text, void* data) {
    if (type == RtMidiError::DEBUG_WARNING) return;
    auto* record = static_cast<RtMidiErrorRecord*>(data);
    record->failed = true;
    record->text = text;
}

RtMidi::Api apiOf(PortSystem system) {
    return system == PortSystem::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// A client whose constructor has nothing to complain about: callers check that the
// system is there first, since RtMidi prints (and may throw) before a callback can be set.
std::unique_ptr<RtMidiOut> makeClient(PortSystem system, const std::string& clientName,
                                      RtMidiErrorRecord* errors) {
    try {
        auto out = std::make_unique<RtMidiOut>(apiOf(system), clientName);
        out->setErrorCallback(&recordError, errors);
        return out;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

}  // namespace

bool alsaSequencerAvailable() {
    silenceBackendLogs();
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) return false;
    snd_seq_close(seq);
    return true;
}

RtMidiOutPort::~RtMidiOutPort() {
    // RtMidi hands a JACK message to the peer in a later process cycle, and the peer may
    // read it one cycle after that; a port closed sooner loses it, though its send was
    // taken (a note-off just before a device switch would leave its note sounding). So
    // the close waits until the server has begun the fourth cycle after the last send:
    // nothing when that send is older, a few periods right after it, and at most half
    // a second when the server stalls.
    constexpr auto Bound = std::chrono::milliseconds(500);
    if (monitor_ != nullptr && out_ != nullptr && !monitor_->serverGone()) {
        if (sent_) monitor_->waitForFrames(lastSendFrame_, 4 * monitor_->bufferSize(), Bound);
        // RtMidi's JACK client frees its message buffer before it closes the client, while
        // a process callback under way may still read it (a crash). With the port closed
        // first, a callback returns at once; two cycles later none is under way.
        out_->closePort();
        monitor_->waitForFrames(monitor_->cycleStartFrame(), 2 * monitor_->bufferSize(), Bound);
    }
    // RtMidi's JACK client cannot be closed once its server has shut down (libjack
    // crashes), so it is dropped unclosed, with the error record its callback may use.
    if (monitor_ != nullptr && monitor_->serverGone()) {
        static_cast<void>(out_.release());
        static_cast<void>(errors_.release());
    }
}

MidiResult RtMidiOutPort::send(const ShortMessageBytes& message) {
    if (monitor_ != nullptr && monitor_->serverGone()) return result::ServerGone;
    errors_->failed = false;
    if (monitor_ != nullptr) lastSendFrame_ = monitor_->cycleStartFrame();
    sent_ = true;
    out_->sendMessage(message.bytes.data(), message.size);
    return errors_->failed ? result::Error : result::NoError;
}

RtMidiPorts::RtMidiPorts(std::string clientName, bool useAlsa, bool useJack)
    : clientName_(std::move(clientName)), useAlsa_(useAlsa), useJack_(useJack) {
    silenceBackendLogs();
    if (useJack_) {
        firstJackMonitor_ = std::async(std::launch::async, [name = clientName_ + " monitor"] {
            return JackMonitor::connect(name);
        });
    }
}

RtMidiPorts::~RtMidiPorts() = default;

std::shared_ptr<JackMonitor> RtMidiPorts::liveJackMonitor() {
    if (!useJack_) return nullptr;
    if (firstJackMonitor_.valid()) jackMonitor_ = firstJackMonitor_.get();
    if (jackMonitor_ != nullptr && !jackMonitor_->serverGone()) return jackMonitor_;
    // The server died or never ran: look again, a new one may be up by now.
    jackMonitor_ = JackMonitor::connect(clientName_ + " monitor");
    return jackMonitor_;
}

bool RtMidiPorts::isOwnPort(const std::string& name) const {
    const std::string client = name.substr(0, name.find(':'));
    if (client == clientName_) return true;
    // JACK makes a taken client name unique with "-NN".
    if (client.size() > clientName_.size() + 1 && client.compare(0, clientName_.size(), clientName_) == 0 &&
        client[clientName_.size()] == '-') {
        for (std::size_t i = clientName_.size() + 1; i < client.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(client[i]))) return false;
        }
        return true;
    }
    return false;
}

bool RtMidiPorts::waitForOwnConnection(const JackMonitor& monitor, const std::string& peerPort,
                                       const std::vector<std::string>& connectedBefore) const {
    // JACK applies a new connection at the start of a later cycle; what is sent before
    // then would go nowhere, and the first note after choosing a port would be lost.
    // A busy server takes a few periods; give up after a generous bound rather than hang.
    constexpr auto Bound = std::chrono::milliseconds(1000);
    const auto deadline = std::chrono::steady_clock::now() + Bound;
    while (std::chrono::steady_clock::now() < deadline && !monitor.serverGone()) {
        for (const std::string& name : monitor.connectionsOf(peerPort)) {
            const bool isNew =
                std::find(connectedBefore.begin(), connectedBefore.end(), name) == connectedBefore.end();
            if (isNew && isOwnPort(name)) return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

std::vector<PortEntry> RtMidiPorts::list() {
    std::vector<PortEntry> ports;
    auto add = [&](PortSystem system, std::string name) {
        if (!name.empty() && !isOwnPort(name)) ports.push_back({system, std::move(name)});
    };
    if (useAlsa_ && alsaSequencerAvailable()) {
        RtMidiErrorRecord errors;
        const std::unique_ptr<RtMidiOut> lister = makeClient(PortSystem::Alsa, clientName_, &errors);
        if (lister != nullptr) {
            const unsigned int count = lister->getPortCount();
            for (unsigned int i = 0; i < count; ++i) add(PortSystem::Alsa, lister->getPortName(i));
        }
    }
    // JACK's ports are read through the monitor's client rather than a client opened for
    // the listing: one JACK client fewer to open and close at every reading.
    if (const std::shared_ptr<JackMonitor> monitor = liveJackMonitor()) {
        for (std::string& name : monitor->midiInputPorts()) add(PortSystem::Jack, std::move(name));
    }
    return ports;
}

bool RtMidiPorts::present(const PortEntry& entry) {
    const std::vector<PortEntry> now = list();
    return std::find(now.begin(), now.end(), entry) != now.end();
}

MidiResult RtMidiPorts::open(const PortEntry& entry, std::unique_ptr<RtMidiOutPort>* port) {
    std::unique_ptr<RtMidiOutPort> opened(new RtMidiOutPort);
    opened->entry_ = entry;
    opened->errors_ = std::make_unique<RtMidiErrorRecord>();
    if (entry.system == PortSystem::Jack) {
        opened->monitor_ = liveJackMonitor();
        if (opened->monitor_ == nullptr) return result::DeviceGone;
    } else if (!useAlsa_ || !alsaSequencerAvailable()) {
        return result::DeviceGone;
    }

    opened->out_ = makeClient(entry.system, clientName_, opened->errors_.get());
    if (opened->out_ == nullptr) return result::DeviceGone;
    const unsigned int count = opened->out_->getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
        if (opened->out_->getPortName(i) != entry.name) continue;
        const std::vector<std::string> connectedBefore =
            opened->monitor_ != nullptr ? opened->monitor_->connectionsOf(entry.name) : std::vector<std::string>{};
        opened->errors_->failed = false;
        opened->out_->openPort(i, "out");
        if (opened->errors_->failed || !opened->out_->isPortOpen()) return result::Allocated;
        // RtMidi does not report a refused JACK connection (a peer client not yet
        // active refuses it): a port that never gets connected is a failed open.
        if (opened->monitor_ != nullptr && !waitForOwnConnection(*opened->monitor_, entry.name, connectedBefore)) {
            return result::Allocated;
        }
        *port = std::move(opened);
        return result::NoError;
    }
    return result::DeviceGone;
}

}  // namespace zelbrin::midi
