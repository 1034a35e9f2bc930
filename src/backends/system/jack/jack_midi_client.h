// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one JACK client on one server ("Zelbrin"), with its MIDI input port "in"
// and its MIDI output port "out", and while the built-in synthesizer plays through JACK
// its audio ports "left" and "right": the only client of the program's that the server
// wakes each period. Its process cycle reads each event that reached "in" whole and hands
// the channel messages among them to a relay thread of this client's, which tells the
// listener; it writes to "out" what the sending thread queued since the cycle before; and
// it renders the synthesizer's sound into "left" and "right". The process cycle neither
// allocates nor locks: both ways go through lock-free queues, and the sound is rendered
// by what openAudio was given. Which peer "out" is connected to is the output port's
// business (see JackOutPort); nothing here knows of device lists, boxes, keys or
// SoundFonts.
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

#include "backends/system/common/bounded_call.h"
#include "midi/input_bytes.h"
#include "midi/services/midi_input_services.h"
#include "midi/short_message_bytes.h"

typedef struct _jack_client jack_client_t;

namespace zelbrin::midi {

class JackMonitor;

class JackMidiClient {
public:
    // Told on the relay thread, in the order they came, of each channel message read and
    // of each source gone (see noteSourceGone); it must return at once.
    using Listener = std::function<void(const InputEvent&)>;
    // Renders frames of sound into the two buffers, in the process cycle: it must neither
    // allocate nor wait, but for as long as a synthesizer's render takes.
    using AudioRender = std::function<void(float* left, float* right, std::uint32_t frames)>;

    static constexpr const char* InputPort = "in";
    static constexpr const char* OutputPort = "out";
    static constexpr const char* LeftPort = "left";
    static constexpr const char* RightPort = "right";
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

    // The audio output, from one thread at a time; both wait on the server (callers bound
    // them). openAudio registers "left" and "right", has the process cycle fill them with
    // render from its next cycle on, and connects them to the server's first two physical
    // playback ports, as they are there (one missing, or refusing, is no failure): false
    // when the server refused the ports, or the client is closed or its server gone. True
    // at once while open. render is held until closeAudio has returned, or for as long as
    // the process cycle may run.
    bool openAudio(std::shared_ptr<const AudioRender> render);
    // Stops rendering, has the ports played silence for a cycle (until deadline at most),
    // then unregisters them. Does nothing when not open, closed, or its server gone.
    void closeAudio(SteadyClock::time_point deadline);
    bool audioOpen() const;
    std::uint32_t sampleRate() const;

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
