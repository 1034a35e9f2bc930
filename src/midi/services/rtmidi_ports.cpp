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

using namespace std::chrono_literals;

// One RtMidi output client with the record its error callback writes. Destroying it
// closes it, which for JACK waits on the server: callers off the thread that must not
// block destroy it through a bounded call.
struct RtMidiClient {
    explicit RtMidiClient(std::shared_ptr<JackMonitor> server) : monitor(std::move(server)) {}
    ~RtMidiClient();
    RtMidiClient(const RtMidiClient&) = delete;
    RtMidiClient& operator=(const RtMidiClient&) = delete;

    std::shared_ptr<JackMonitor> monitor;  // JACK clients: their server
    std::unique_ptr<RtMidiErrorRecord> errors = std::make_unique<RtMidiErrorRecord>();  // outlives out
    std::unique_ptr<RtMidiOut> out;
};

namespace {

// The whole open of a JACK port gives up after JackMonitor::CallBound, and closing what
// a failed open made after this: a server that does not answer holds up an open by a
// second at most, and a slow one gets all the time it can.
constexpr auto OpenCloseBound = 1000ms;
// The longest a close waits for the last messages to reach the peer.
constexpr auto FlushBound = 500ms;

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

struct OpenAttempt {
    MidiResult status = result::DeviceGone;
    std::unique_ptr<RtMidiClient> client;
};

// Makes a client and opens its port to entry; waits on a JACK server when it is one.
OpenAttempt openClient(const PortEntry& entry, const std::string& clientName,
                       std::shared_ptr<JackMonitor> monitor) {
    OpenAttempt attempt;
    attempt.client = std::make_unique<RtMidiClient>(std::move(monitor));
    RtMidiClient& client = *attempt.client;
    client.out = makeClient(entry.system, clientName, client.errors.get());
    if (client.out == nullptr) return attempt;
    const unsigned int count = client.out->getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
        if (client.out->getPortName(i) != entry.name) continue;
        client.errors->failed = false;
        client.out->openPort(i, "out");
        const bool refused = client.errors->failed || !client.out->isPortOpen();
        attempt.status = refused ? result::Allocated : result::NoError;
        return attempt;
    }
    return attempt;
}

// Destroys a JACK client, giving up at deadline when its server does not answer.
void closeClient(std::unique_ptr<RtMidiClient> client, SteadyClock::time_point deadline) {
    if (client == nullptr) return;
    const BlockedCallCount blocked = client->monitor->blockedCalls();
    callBefore(
        deadline,
        [doomed = std::move(client)]() mutable {
            doomed.reset();
            return true;
        },
        blocked);
}

}  // namespace

RtMidiClient::~RtMidiClient() {
    if (out == nullptr || monitor == nullptr) return;  // ALSA: out's destructor closes it at once
    // RtMidi's JACK client cannot be closed once its server has shut down (libjack
    // crashes), so it is dropped unclosed, with the error record its callback may use.
    auto leaveUnclosed = [this] {
        static_cast<void>(out.release());
        static_cast<void>(errors.release());
    };
    if (monitor->serverGone()) {
        leaveUnclosed();
        return;
    }
    // RtMidi's JACK client frees its message buffer before it closes the client, while
    // a process callback under way may still read it (a crash). With the port closed
    // first, a callback returns at once; two cycles later none is under way. A server
    // that stalls runs no callback, and one under way then has long ended at the bound.
    out->closePort();
    monitor->waitForFrames(monitor->cycleStartFrame(), 2 * monitor->bufferSize(), 500ms);
    if (monitor->serverGone()) {
        leaveUnclosed();
        return;
    }
    out.reset();
}

bool alsaSequencerAvailable() {
    silenceBackendLogs();
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) return false;
    snd_seq_close(seq);
    return true;
}

RtMidiOutPort::~RtMidiOutPort() {
    close(SteadyClock::now() + JackMonitor::CallBound);
}

void RtMidiOutPort::close(SteadyClock::time_point deadline) {
    if (client_ == nullptr) return;
    if (monitor_ == nullptr) return client_.reset();  // ALSA: nothing waits on a server
    // RtMidi hands a JACK message to the peer in a later process cycle, and the peer may
    // read it one cycle after that; a port closed sooner loses it, though its send was
    // taken (a note-off just before a device switch would leave its note sounding). So
    // the close waits until the server has begun the fourth cycle after the last send:
    // nothing when that send is older, a few periods right after it. A server known not
    // to answer is not waited for at all.
    if (deadline > SteadyClock::now() && !monitor_->answering()) deadline = SteadyClock::now();
    const SteadyClock::time_point flushBy = std::min(deadline, SteadyClock::now() + FlushBound);
    callBefore(
        deadline,
        [client = std::move(client_), monitor = monitor_, sent = sent_, frame = lastSendFrame_,
         flushBy]() mutable {
            if (sent && !monitor->serverGone())
                monitor->waitForFrames(frame, 4 * monitor->bufferSize(), flushBy);
            client.reset();
            return true;
        },
        monitor_->blockedCalls());
}

bool RtMidiOutPort::peerReachable() {
    const std::uint64_t version = monitor_->graphVersion();
    if (version == settledVersion_) return true;
    // The server tells its clients of a change before the cycle that applies it to the
    // graph read here: a reading taken since is settled once two cycles have begun.
    if (version != seenVersion_) {
        seenVersion_ = version;
        seenAtFrame_ = monitor_->cycleStartFrame();
    }
    if (!monitor_->connected(ownPort_, entry_.name)) return false;
    const std::uint32_t since = monitor_->cycleStartFrame() - seenAtFrame_;
    if (since >= 2 * monitor_->bufferSize()) settledVersion_ = version;
    return true;
}

MidiResult RtMidiOutPort::send(const ShortMessageBytes& message) {
    if (client_ == nullptr) return result::Error;
    if (monitor_ != nullptr) {
        if (monitor_->serverGone()) return result::ServerGone;
        // Once gone, for good: a new program under the old name is not the one chosen.
        if (peerGone_ || !peerReachable()) {
            peerGone_ = true;
            return result::PeerGone;
        }
        lastSendFrame_ = monitor_->cycleStartFrame();
    }
    client_->errors->failed = false;
    sent_ = true;
    client_->out->sendMessage(message.bytes.data(), message.size);
    return client_->errors->failed ? result::Error : result::NoError;
}

RtMidiPorts::RtMidiPorts(std::string clientName, bool useAlsa, bool useJack)
    : clientName_(std::move(clientName)), useAlsa_(useAlsa), useJack_(useJack) {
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
    connecting_ = JackMonitor::startConnect(clientName_ + " monitor");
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

std::optional<std::string> RtMidiPorts::waitForOwnConnection(const JackMonitor& monitor,
                                                             const std::string& peerPort,
                                                             const std::vector<std::string>& connectedBefore,
                                                             SteadyClock::time_point deadline) const {
    // JACK applies a new connection at the start of a later cycle; what is sent before
    // then would go nowhere, and the first note after choosing a port would be lost.
    // A busy server takes a few periods; give up at the deadline rather than hang.
    while (!monitor.serverGone()) {
        for (const std::string& name : monitor.connectionsOf(peerPort)) {
            const bool isNew =
                std::find(connectedBefore.begin(), connectedBefore.end(), name) == connectedBefore.end();
            if (isNew && isOwnPort(name)) return name;
        }
        if (SteadyClock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return std::nullopt;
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

MidiResult RtMidiPorts::open(const PortEntry& entry, std::unique_ptr<RtMidiOutPort>* port) {
    return entry.system == PortSystem::Jack ? openJack(entry, port) : openAlsa(entry, port);
}

MidiResult RtMidiPorts::openAlsa(const PortEntry& entry, std::unique_ptr<RtMidiOutPort>* port) {
    if (!useAlsa_ || !alsaSequencerAvailable()) return result::DeviceGone;
    OpenAttempt attempt = openClient(entry, clientName_, nullptr);
    if (attempt.status != result::NoError) return attempt.status;
    std::unique_ptr<RtMidiOutPort> opened(new RtMidiOutPort);
    opened->entry_ = entry;
    opened->client_ = std::move(attempt.client);
    *port = std::move(opened);
    return result::NoError;
}

MidiResult RtMidiPorts::openJack(const PortEntry& entry, std::unique_ptr<RtMidiOutPort>* port) {
    const SteadyClock::time_point start = SteadyClock::now();
    const SteadyClock::time_point openBy = start + JackMonitor::CallBound;
    const SteadyClock::time_point closeBy = start + OpenCloseBound;
    const std::shared_ptr<JackMonitor> monitor = liveJackMonitor(openBy);
    if (monitor == nullptr) return connecting_.valid() ? result::ServerNotResponding : result::DeviceGone;
    if (!monitor->answering()) return result::ServerNotResponding;

    const std::vector<std::string> connectedBefore = monitor->connectionsOf(entry.name);
    std::optional<OpenAttempt> attempt = callBefore(
        openBy, [entry, name = clientName_, monitor] { return openClient(entry, name, monitor); },
        monitor->blockedCalls());
    if (!attempt) return result::ServerNotResponding;
    if (attempt->status != result::NoError) {
        closeClient(std::move(attempt->client), closeBy);
        return attempt->status;
    }
    // RtMidi does not report a refused JACK connection (a peer client not yet active
    // refuses it): a port that never gets connected is a failed open, and one whose
    // server ran no cycle meanwhile failed for a server that does not answer.
    const std::uint32_t frameBefore = monitor->cycleStartFrame();
    std::optional<std::string> ownPort = waitForOwnConnection(*monitor, entry.name, connectedBefore, openBy);
    if (!ownPort) {
        const bool stalled = monitor->cycleStartFrame() == frameBefore && !monitor->serverGone();
        closeClient(std::move(attempt->client), closeBy);
        return stalled ? result::ServerNotResponding : result::Allocated;
    }
    std::unique_ptr<RtMidiOutPort> opened(new RtMidiOutPort);
    opened->entry_ = entry;
    opened->client_ = std::move(attempt->client);
    opened->monitor_ = monitor;
    opened->ownPort_ = std::move(*ownPort);
    *port = std::move(opened);
    return result::NoError;
}

}  // namespace zelbrin::midi
