// The built-in synthesizer's audio output while it goes to JACK: the monitor of the
// server that takes the sound, which tells when the sound is lost and lets the engine's
// JACK driver be opened again on a server that returns, and the bounded close of that
// driver. It knows nothing of SoundFonts or messages. Any thread may call it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "midi/services/bounded_call.h"

namespace zelbrin::midi {

class JackMonitor;
class SynthEngine;

class SynthAudio {
public:
    SynthAudio();
    // Frees nothing: shutdown does.
    ~SynthAudio();
    SynthAudio(const SynthAudio&) = delete;
    SynthAudio& operator=(const SynthAudio&) = delete;

    // The engine's JACK driver opened at the set-up, with the monitor of its server and
    // the losses its open was made at (see JackClientLosses). Not called for any other
    // driver.
    void adopt(std::shared_ptr<JackMonitor> jackMonitor, std::uint64_t lossesAtOpen);
    // Watches the driver adopted with adopted through monitor from now on, unless a reopen
    // has come or is under way, or shutdown has begun.
    void watchWith(const std::shared_ptr<JackMonitor>& adopted, std::shared_ptr<JackMonitor> monitor);
    // Opens the engine's JACK driver, held back as JackClientLosses says; *lossesAtOpen
    // tells what its open was made at.
    static bool openJack(SynthEngine& engine, std::uint64_t* lossesAtOpen);
    // True once the JACK server that takes the sound has shut down, until a reopen
    // succeeds.
    bool lost();
    // The monitor of the JACK server that takes the sound; null when it goes elsewhere.
    std::shared_ptr<JackMonitor> jackMonitor();

    // A JACK server runs again after the one that took the sound shut down, or is about
    // to (its notice may reach the monitor later than the caller): starts opening the
    // engine's JACK driver on it, on a thread of its own, and returns at once. The reopen
    // is tried for a few seconds, as a busy server refuses some of its first clients.
    // Does nothing while the sound goes to no JACK server (or was closed) or a reopen is
    // under way. Meanwhile engine may play, but open no other driver.
    void reopen(const std::string& clientName, const std::shared_ptr<SynthEngine>& engine);

    // Closes the engine's JACK driver for now, keeping the engine, and lets go of the
    // server's monitor: nothing more goes to JACK until open. A server that does not
    // answer is given up on at deadline, as shutdown gives it up, and a lost one's
    // driver is left unclosed. False, closing nothing, while a reopen is under way; true
    // when nothing was open.
    bool close(SteadyClock::time_point deadline, const std::shared_ptr<SynthEngine>& engine);
    // Whether the engine's JACK driver is open (lost or not) or a reopen is under way.
    bool opened();
    // Opens the engine's JACK driver again after close, on the server that runs now,
    // waiting until deadline: false when none runs, the server refused the client or did
    // not answer by then. An open given up on goes on alone as a reopen does, and a
    // driver it opens late counts as open. True at once while open.
    bool open(const std::string& clientName, const std::shared_ptr<SynthEngine>& engine,
              SteadyClock::time_point deadline);

    // Lets go of engine (which may be null), closing its driver first. A JACK driver whose
    // server does not answer is given up on at deadline, as is a reopen under way: what
    // was given up holds the engine until it ends, since the driver may render from it
    // until then. One whose server has shut down, or any client of this process lost its
    // server since its open, is left unclosed: libjack frees its client. Later calls free what they are given
    // and nothing else.
    void shutdown(SteadyClock::time_point deadline, std::shared_ptr<SynthEngine> engine);

private:
    struct Shared;
    // Opens the engine's JACK driver on the server that runs now: after the loss of the
    // one before (afterLoss), trying again for a few seconds, else once, within deadline.
    static bool keepReopening(const std::shared_ptr<Shared>& shared, const std::string& clientName,
                              const std::shared_ptr<SynthEngine>& engine, bool afterLoss,
                              SteadyClock::time_point deadline);
    static void closeDriver(SteadyClock::time_point deadline, std::shared_ptr<SynthEngine> engine,
                            const std::shared_ptr<JackMonitor>& monitor, std::uint64_t lossesAtOpen);
    bool startReopening(const std::string& clientName, const std::shared_ptr<SynthEngine>& engine,
                        bool afterLoss, SteadyClock::time_point deadline);

    std::shared_ptr<Shared> shared_;
    std::mutex callsMutex_;        // guards reopening_
    BoundedCall<bool> reopening_;  // the open or reopen under way
};

}  // namespace zelbrin::midi
