// SPDX-License-Identifier: GPL-3.0-or-later
// The program's MIDI on JACK: its one client (see JackMidiClient) on the server the port
// list runs on, opened there off the listing thread and again on the next server once
// that one has gone, so that the program's ports stay "Zelbrin:in" and "Zelbrin:out"
// through device switches, reopenings and server restarts. It hands what the input reads
// to the listener, tells of sources gone, makes the output ports, which connect "out"
// to one peer at a time, and hands the client to the built-in synthesizer, which plays
// through it. Not thread-safe but where told: one thread lists, opens and sends, as with
// RtMidiPorts.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "backends/system/common/bounded_call.h"
#include "backends/system/common/device_port.h"
#include "backends/system/common/port_entry.h"
#include "backends/system/common/shared_callback.h"
#include "midi/services/midi_input_services.h"

namespace zelbrin::midi {

class JackMidiClient;
class JackMonitor;
class JackOutPort;
class RtMidiPorts;

using InputListenerSlot = SharedCallback<const InputEvent&>;

class JackMidi {
public:
    // Waited in by an opening before it opens, until it returns: at start-up the built-in
    // synthesizer loads, and its first note should not wait behind our client's open. It
    // must return soon after cutShort is set, which whoever needs the client now sets (an
    // output port, the synthesizer's sound).
    using Gate = std::function<void(const std::atomic<bool>& cutShort)>;

    // ports must outlive this: it names the client and finds the server. listener is told
    // of what the input reads, on the client's relay thread, and of sources gone.
    JackMidi(RtMidiPorts& ports, std::shared_ptr<InputListenerSlot> listener, Gate gate = nullptr);
    // Closes as shutdown does.
    ~JackMidi();
    JackMidi(const JackMidi&) = delete;
    JackMidi& operator=(const JackMidi&) = delete;

    // On the listing thread: takes a client whose opening has ended, lets go of one whose
    // server has gone (a source went with it), and starts opening one, through the gate,
    // while the port list's server runs and none is open. Never waits for the server.
    void openMissing();

    // The client on monitor's server (a null monitor: the last one an opening was for),
    // opening it now (the gate cut short) or waiting for the opening under way until
    // deadline: NoError and *client set; ServerNotResponding when the opening has not ended
    // by then; DeviceGone when the server went, or this has shut down; Allocated when it
    // refused the client. Any thread; it waits with no lock held.
    MidiResult clientOn(std::shared_ptr<JackMonitor> monitor, SteadyClock::time_point deadline,
                        std::shared_ptr<JackMidiClient>* client);

    // A port to the JACK port of entry, not yet open; this must outlive it.
    std::unique_ptr<JackOutPort> port(const PortEntry& entry);

    // "out" serves one output port at a time: false while another has it.
    bool takeOutput(const JackOutPort* port);
    void releaseOutput(const JackOutPort* port);

    // The full name of the input port open now ("Zelbrin:in"), empty while none is. Any
    // thread.
    std::string inputPortName() const;
    // Told of every connection made or broken at the server, on the notice's thread: one to
    // the input broken is a source gone.
    void connectionChanged(const std::string& one, const std::string& other, bool connected);

    // Closes the client, giving up at deadline on a server that does not answer. The
    // listener is not told again, and clientOn opens nothing more.
    void shutdown(SteadyClock::time_point deadline);

private:
    // These four under mutex_.
    void startOpening(const std::shared_ptr<JackMonitor>& monitor, bool gated);
    void takeOpened();
    void setClient(std::shared_ptr<JackMidiClient> client);
    void tellSourceGone();

    RtMidiPorts& ports_;
    const std::string name_;
    std::shared_ptr<InputListenerSlot> listener_;
    Gate gate_;
    std::mutex mutex_;  // guards the six below
    bool stopped_ = false;
    std::shared_ptr<JackMidiClient> client_;
    BoundedCall<std::shared_ptr<JackMidiClient>> opening_;
    std::shared_ptr<JackMonitor> openingOn_;  // the server of the opening under way or last ended
    std::shared_ptr<std::atomic<bool>> cutShort_;
    const JackOutPort* outputUser_ = nullptr;  // the listing thread's
    // The client open now, as the notices' threads read it: set by the opening as soon as
    // it has opened, before the listing thread takes the client. Shared with an opening
    // given up on, which may end after this has gone.
    struct Published {
        std::mutex mutex;  // guards what follows
        bool stopped = false;
        std::weak_ptr<JackMidiClient> client;
        std::string inputName;
        void set(const std::shared_ptr<JackMidiClient>& opened);
    };
    std::shared_ptr<Published> published_ = std::make_shared<Published>();
};

}  // namespace zelbrin::midi
