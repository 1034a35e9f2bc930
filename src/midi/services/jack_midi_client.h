// The program's one JACK client on one server ("Zelbrin"), with its MIDI input port "in"
// and its MIDI output port "out": the only client of the program's MIDI that the server
// wakes each period. Its process cycle reads each event that reached "in" whole and hands
// the channel messages among them to a relay thread of this client's, which tells the
// listener; and it writes to "out" what the sending thread queued since the cycle before.
// The process cycle neither allocates nor locks: both ways go through lock-free queues.
// Which peer "out" is connected to is the output port's business (see JackOutPort);
// nothing here knows of device lists, boxes or keys.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "midi/services/bounded_call.h"
#include "midi/services/input_bytes.h"
#include "midi/services/midi_input_services.h"
#include "midi/services/short_message_bytes.h"

typedef struct _jack_client jack_client_t;

namespace zelbrin::midi {

class JackMonitor;

class JackMidiClient {
public:
    // Told on the relay thread, in the order they came, of each channel message read and
    // of each source gone (see noteSourceGone); it must return at once.
    using Listener = std::function<void(const InputEvent&)>;

    static constexpr const char* InputPort = "in";
    static constexpr const char* OutputPort = "out";
    // Messages queued and not yet written, and events read and not yet told, that fit.
    static constexpr std::size_t OutputQueueSize = 8192;
    static constexpr std::size_t InputQueueSize = 8192;

    // Opens a client named name on the server monitor watches, registers its two ports and
    // activates it. A client of that name at the server already (an older copy of the
    // program on its way out) is waited for up to nameWait, then the server names ours
    // ("name-01"). Blocks on the server: callers bound it. Null when the server refuses.
    static std::shared_ptr<JackMidiClient> open(const std::string& name, std::shared_ptr<JackMonitor> monitor,
                                                Listener listener,
                                                std::chrono::milliseconds nameWait = std::chrono::seconds(1));
    // Closes as close does, within JackMonitor::CallBound.
    ~JackMidiClient();
    JackMidiClient(const JackMidiClient&) = delete;
    JackMidiClient& operator=(const JackMidiClient&) = delete;

    // Closes the client, giving up at deadline on a server that does not answer (the close
    // then goes on alone, with what the process cycle uses). A client whose server went, or
    // any client of this process lost its server since this one opened, is left to libjack,
    // which frees it (see JackClientLosses). The listener is not told again once this
    // returns. Later calls do nothing.
    void close(SteadyClock::time_point deadline);

    // True once the server has shut down or dropped this client, or any JACK client of the
    // process lost its server since this one opened; never false again.
    bool serverGone() const;
    const std::shared_ptr<JackMonitor>& monitor() const { return monitor_; }
    // The full names of the two ports: "Zelbrin:in", "Zelbrin:out".
    const std::string& inputName() const { return inputName_; }
    const std::string& outputName() const { return outputName_; }

    // A connection to "in" was broken: a source went. The listener is told so once the
    // server has begun two more cycles, behind every message of that source already read.
    // Any thread may call it, also after close.
    void noteSourceGone();

    // The output, from one sending thread; none of these waits on the server except where
    // told. Connects "out" to peer alone, dropping its other connections: 0, or libjack's
    // error for the connection (waits on the server; callers bound it).
    int connectOutput(const std::string& peer);
    // Breaks the connection to peer, waiting on the server: 0, or libjack's error.
    int disconnectOutput(const std::string& peer);
    // Starts a session of the output: from now on the messages queued are written to "out",
    // what was queued before and not written yet being dropped (it was meant for another
    // peer). Returns the session's number.
    std::uint32_t beginOutput();
    // Ends that session, if it is the current one: from then on nothing queued is written
    // until the next begins. Any thread.
    void endOutput(std::uint32_t session);
    // Queues a message for the next cycle: false when the queue is full (the server has run
    // no cycle for that long).
    bool queue(const ShortMessageBytes& message);
    // How many messages were queued so far.
    std::uint64_t queuedCount() const { return queued_; }
    // Waits until the process cycle has taken the first count messages queued and the server
    // has begun two cycles after it, in which the peer reads them; false when the server
    // goes or deadline passes first.
    bool waitUntilDelivered(std::uint64_t count, SteadyClock::time_point deadline) const;
    // Waits until a whole process cycle of this client's has run after the call: false
    // when the server goes or deadline passes first.
    bool waitForOwnCycle(SteadyClock::time_point deadline) const;

    // What the process cycle and the relay thread use; opaque to users.
    struct Shared;

private:
    JackMidiClient() = default;

    jack_client_t* client_ = nullptr;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<JackMonitor> monitor_;
    std::uint64_t lossesAtOpen_ = 0;
    std::string inputName_;
    std::string outputName_;
    bool closed_ = false;
    std::uint64_t queued_ = 0;       // the sending thread's
    std::uint32_t lastSession_ = 0;  // the sending thread's
};

}  // namespace zelbrin::midi
