// The built-in synthesizer's audio output: the FluidSynth driver that renders from the
// synthesizer and, while the sound goes to JACK, the monitor of that server, which tells
// when the sound is lost and lets it be opened again on a server that returns. It knows
// nothing of SoundFonts or messages. Any thread may call it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "midi/services/bounded_call.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

namespace zelbrin::midi {

class JackMonitor;

class SynthAudio {
public:
    SynthAudio();
    // Frees nothing: shutdown does.
    ~SynthAudio();
    SynthAudio(const SynthAudio&) = delete;
    SynthAudio& operator=(const SynthAudio&) = delete;

    // The driver opened at the set-up, with the monitor of its JACK server when it plays
    // to one (null otherwise) and the losses its open was made at (see JackClientLosses).
    void adopt(fluid_audio_driver_t* driver, std::shared_ptr<JackMonitor> jackMonitor,
               std::uint64_t lossesAtOpen);
    // Opens a driver for synth with settings, held back as JackClientLosses says when
    // jack; *lossesAtOpen tells what its open was made at.
    static fluid_audio_driver_t* openDriver(fluid_settings_t* settings, fluid_synth_t* synth, bool jack,
                                            std::uint64_t* lossesAtOpen);
    // True once the JACK server that takes the sound has shut down, until a reopen
    // succeeds.
    bool lost();
    // The monitor of the JACK server that takes the sound; null when it goes elsewhere.
    std::shared_ptr<JackMonitor> jackMonitor();

    // A JACK server runs again after the one that took the sound shut down, or is about
    // to (its notice may reach the monitor later than the caller): starts opening the
    // sound on it for synth, with settings, on a thread of its own, and returns at once.
    // The reopen is tried for a few seconds, as a busy server refuses some of its first
    // clients. Does nothing while the sound goes to no JACK server or a reopen is under
    // way. settings and synth must stay until shutdown.
    void reopen(const std::string& clientName, fluid_settings_t* settings, fluid_synth_t* synth);

    // Closes the driver and then frees synth and settings (either may be null). A JACK
    // driver whose server does not answer is given up on at deadline, as is a reopen
    // under way: what was given up frees synth and settings once it ends, since it may
    // render from them until then. Later calls free what they are given and nothing else.
    void shutdown(SteadyClock::time_point deadline, fluid_synth_t* synth, fluid_settings_t* settings);

private:
    struct Shared;
    static void keepReopening(const std::shared_ptr<Shared>& shared, const std::string& clientName,
                              fluid_settings_t* settings, fluid_synth_t* synth);

    std::shared_ptr<Shared> shared_;
    BoundedCall<bool> reopening_;  // the caller's of reopen and shutdown only
};

}  // namespace zelbrin::midi
