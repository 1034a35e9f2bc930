// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synthesizer's audio output while it goes to JACK: the monitor of the
// server that takes the sound, which tells when the sound is lost and lets the engine's
// JACK driver be opened again on a server that returns, and the bounded close of that
// driver. It knows nothing of SoundFonts or messages. Any thread may call it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backends/system/common/bounded_call.h"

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
    // Does nothing while the sound goes to no JACK server or a reopen is under way.
    // engine must stay until shutdown; meanwhile it may play, but open no other driver.
    void reopen(const std::string& clientName, SynthEngine* engine);

    // Frees engine (which may be null), closing its driver first. A JACK driver whose
    // server does not answer is given up on at deadline, as is a reopen under way: what
    // was given up frees the engine once it ends, since the driver may render from it
    // until then. One whose server has shut down, or any client of this process lost its
    // server since its open, is left unclosed: libjack frees its client. Later calls free what they are given
    // and nothing else.
    void shutdown(SteadyClock::time_point deadline, std::unique_ptr<SynthEngine> engine);

private:
    struct Shared;
    static void keepReopening(const std::shared_ptr<Shared>& shared, const std::string& clientName,
                              SynthEngine* engine);

    std::shared_ptr<Shared> shared_;
    BoundedCall<bool> reopening_;  // the caller's of reopen and shutdown only
};

}  // namespace zelbrin::midi
