// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synthesizer's audio output while it goes to JACK: the ports "left" and
// "right" of the program's one JACK client (see JackMidiClient), whose process cycle
// renders the synthesizer; their opening again on a server that returns, and their
// bounded close. It knows nothing of SoundFonts or messages. Any thread may call it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "backends/system/common/bounded_call.h"
#include "midi/services/midi_services.h"

namespace zelbrin::midi {

class JackMidiClient;
class JackMonitor;
class SynthEngine;

class SynthAudio {
public:
    // The program's client on the server a monitor watches (null: the one it is on now),
    // waiting until the deadline at most: NoError and the client set, or why not (see
    // JackMidi::clientOn). Called from any thread.
    using ClientSource = std::function<MidiResult(std::shared_ptr<JackMonitor>, SteadyClock::time_point,
                                                  std::shared_ptr<JackMidiClient>*)>;

    // Without a source nothing opens.
    explicit SynthAudio(ClientSource source = nullptr);
    // Lets go of the output as shutdown does.
    ~SynthAudio();
    SynthAudio(const SynthAudio&) = delete;
    SynthAudio& operator=(const SynthAudio&) = delete;

    // Opens the sound on the program's client on monitor's server (null: the one it is
    // on), rendered from engine in the client's cycle, waiting until deadline: false when
    // the client or its ports were refused or did not come by then. One given up on goes
    // on alone, and a sound it opens late counts as open. True at once while open. engine
    // must render at the server's rate.
    bool open(std::shared_ptr<JackMonitor> monitor, const std::shared_ptr<SynthEngine>& engine,
              SteadyClock::time_point deadline);
    // True once the JACK server that takes the sound has shut down, until a reopen
    // succeeds.
    bool lost();
    // The monitor of the JACK server that takes the sound, or took it last; null while it
    // has gone to none.
    std::shared_ptr<JackMonitor> jackMonitor();

    // A JACK server runs again after the one that took the sound shut down, or is about
    // to (its notice may reach the client later than the caller): starts opening the
    // sound on the program's client on monitor's server, on a thread of its own, and
    // returns at once. It is tried for a few seconds, as a busy server refuses some of its
    // first clients. Does nothing while the sound goes to no JACK server (or was closed)
    // or an open is under way.
    void reopen(std::shared_ptr<JackMonitor> monitor, const std::shared_ptr<SynthEngine>& engine);

    // Closes the sound for now: its ports go, the engine stays. A server that does not
    // answer is given up on at deadline, the rest going on alone; a lost one's ports go
    // with it. False, closing nothing, while an open is under way; true when nothing was
    // open.
    bool close(SteadyClock::time_point deadline);

    // Stops opening: an open under way is given up on at deadline. The ports go with the
    // program's client; the engine is held by the client until its cycles end. Later
    // calls do nothing.
    void shutdown(SteadyClock::time_point deadline);

private:
    struct Shared;
    // Opens the sound on monitor's server: after the loss of the one before (afterLoss),
    // trying again for a few seconds, else once, within deadline.
    static bool keepOpening(const std::shared_ptr<Shared>& shared, std::shared_ptr<JackMonitor> monitor,
                            const std::shared_ptr<SynthEngine>& engine, bool afterLoss,
                            SteadyClock::time_point deadline);
    bool startOpening(std::shared_ptr<JackMonitor> monitor, const std::shared_ptr<SynthEngine>& engine,
                      bool afterLoss, SteadyClock::time_point deadline);

    std::shared_ptr<Shared> shared_;
    std::mutex callsMutex_;      // guards opening_
    BoundedCall<bool> opening_;  // the open or reopen under way
};

}  // namespace zelbrin::midi
