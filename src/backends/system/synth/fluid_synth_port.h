// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in General MIDI synthesizer: one FluidSynth instance, its SoundFont loaded
// once on a thread of its own from the moment the port is made, and its audio sent to
// the desktop's sound server. Every handle that opens the synthesizer shares it. It
// knows nothing of device ids or handles; the system services map those.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/system/common/bounded_call.h"
#include "backends/system/common/device_port.h"
#include "backends/system/synth/hold_until_ready_buffer.h"
#include "backends/system/synth/synth_audio.h"
#include "backends/system/synth_engine/synth_engine.h"
#include "midi/services/midi_services.h"
#include "midi/services/result_codes.h"
#include "midi/short_message_bytes.h"

namespace zelbrin::midi {

class JackMonitor;

struct SynthOptions {
    // Searched for the SoundFont (see findGeneralMidiSoundFonts).
    std::vector<std::filesystem::path> soundFontDirs;
    // FluidSynth audio drivers, tried in this order until one opens, but "jack": the
    // program's own JACK client then renders the synthesizer (see SynthAudio), tried only
    // while a JACK server runs, so none is ever started. "file" is never tried.
    std::vector<std::string> audioDrivers = {"pulseaudio", "alsa", "jack"};
    // No audio driver at all: the sound is pulled with renderOffline.
    bool offline = false;
    // Client name at the sound server (the PulseAudio stream; on JACK, the name of the
    // client that looks for the server, with " monitor").
    std::string clientName = "Zelbrin Synthesizer";
    int sampleRate = 48000;
    // Frames per period and periods of output buffering, where the server honours them.
    int periodSize = 256;
    int periods = 2;
    // Reads samples when a preset is first chosen rather than all at load time, which
    // takes most of the load's time and memory (docs/benchmarks.md).
    bool dynamicSampleLoading = true;
    // Loads each preset when a channel first chooses it rather than the whole SoundFont:
    // the presets never chosen cost neither load time nor memory.
    bool presetsOnDemand = true;
    // Voices sounding at once; past it FluidSynth ends the quietest. 128 is 64 notes of a
    // stereo instrument with their release, for MIDI from outside on any channel too;
    // FluidSynth's own default, 256, would hold twice the voices' memory (docs/benchmarks.md).
    int polyphony = 128;
    // How long the set-up waits, once the first open has been answered at once, before
    // it starts unless start() comes first. The program starts it when its window is on
    // the screen: FluidSynth's loading, which fights the window for the process's memory
    // map, would slow the window's start. 0: at once.
    std::chrono::milliseconds loadDelay{0};
    // The engine library (see synth_engine_library.h); empty: where it is installed.
    std::filesystem::path engineLibrary;
    // How long after its last handle closes the audio output closes, the SoundFont and
    // the synthesizer's state kept: a JACK server then wakes no client of the
    // synthesizer's each period, and a sound server plays no stream of silence. The next
    // open opens it again.
    std::chrono::milliseconds idleClose{3000};
};

class FluidSynthPort : public DevicePort {
public:
    static constexpr const char* Name = "Zelbrin GM Synthesizer";

    // Starts finding and loading the SoundFont and opening the audio output at once. The
    // sound goes to JACK through the program's client that jackClients gives (see
    // SynthAudio), and without one never to JACK.
    explicit FluidSynthPort(SynthOptions options, SynthAudio::ClientSource jackClients = nullptr);
    // Shuts down as shutdown does, within JackMonitor::CallBound.
    ~FluidSynthPort() override;
    FluidSynthPort(const FluidSynthPort&) = delete;
    FluidSynthPort& operator=(const FluidSynthPort&) = delete;

    // Whether the synthesizer can be played: NoError, NoSoundFont (no file under a
    // SoundFont's name), SoundFontDamaged (once every file found is no SoundFont, failed
    // to load or would play nothing, see soundFontFault), NoSynthesizer (its engine
    // library is missing) or NoAudio. Waits for the set-up
    // (finding the files, opening the audio output: a few milliseconds), never for the
    // SoundFont load itself. Any number of opens share the synthesizer. An audio output
    // closed for idleness (see SynthOptions::idleClose) opens again here, with the driver
    // the set-up chose, within JackMonitor::CallBound: NoAudio when it does not.
    MidiResult open() override;

    // Plays one message. Before the SoundFont is ready the message is held, not lost
    // (see HoldUntilReadyBuffer). Never waits for the load. SoundFontDamaged when no
    // file found loaded, NoAudio once the JACK server that took the sound has shut down.
    MidiResult send(const ShortMessageBytes& message) override;

    // Lets go of one open. Once the last has gone, the audio output closes
    // SynthOptions::idleClose later, unless an open comes first; the synthesizer stays
    // loaded for the next open until shutdown.
    void close(SteadyClock::time_point) override;

    std::string name() const override { return Name; }
    // The systems' port lists never hold the synthesizer.
    bool isPort(const PortEntry&) const override { return false; }
    void noteUnlisted() override {}

    // Waits for a load in progress (tens of milliseconds), closes the audio output and
    // frees everything. A JACK output whose server does not answer is given up on at
    // deadline: its close goes on alone, and frees the synthesizer it renders from once
    // it ends. Later calls do nothing.
    void shutdown(SteadyClock::time_point deadline);

    // Starts the set-up now, if it has not started (see SynthOptions::loadDelay).
    void start();

    // A JACK server, which monitor watches, runs again after the one that took the sound
    // shut down: starts opening the sound on it off the caller's thread and returns at
    // once (see SynthAudio::reopen). Sends fail with NoAudio until it plays again. Does
    // nothing while the set-up is under way.
    void reopenAudio(std::shared_ptr<JackMonitor> monitor);

    bool ready() const { return ready_.load(std::memory_order_acquire); }
    // True when the SoundFont is loaded within timeout; false on time-out or failure.
    // Starts the set-up, and so do the queries below that wait for it.
    bool waitUntilReady(std::chrono::milliseconds timeout);
    // Waits, without starting the set-up, until the SoundFont is loaded or the set-up
    // failed, or deadline; at once when nothing has asked for the set-up (an open or
    // start()) by askedBy. A wait given cutShort ends within 5 ms of its being set.
    void waitForLoad(SteadyClock::time_point askedBy, SteadyClock::time_point deadline,
                     const std::atomic<bool>* cutShort = nullptr);

    // Offline ports only, once ready: renders frames of stereo sound into left and
    // right. Returns false when the port plays to an audio driver or is not ready.
    bool renderOffline(float* left, float* right, int frames);

    // The FluidSynth driver in use ("pulseaudio", "alsa", "jack"), empty when none.
    std::string audioDriver();
    // The drivers tried at set-up, in order, by their display names ("PulseAudio").
    std::vector<std::string> triedDrivers();
    // Output buffering as configured: periods x period / rate for PulseAudio and ALSA,
    // one JACK period for JACK (while it is open). 0 when no driver is open.
    double outputLatencyMs();
    // The SoundFont file: from the set-up on the one being loaded, once the load is done
    // the one that loaded; empty when none was found or none loaded.
    std::optional<std::filesystem::path> soundFont();
    // The first file that failed to load, as the SoundFontDamaged text names it; empty
    // while none has.
    std::string damagedSoundFont();
    int sampleRate();

private:
    // How the audio output started: opened, opening (a JACK driver, on a thread of its
    // own), or no driver opened.
    enum class AudioStart { Open, Opening, None };

    // What open answers before the output's reopen: the set-up's result.
    MidiResult openShared();
    void load();
    // The closer's thread: closes the audio output once no handle has been open for
    // SynthOptions::idleClose.
    void closeWhenIdle();
    void closeOutput();
    MidiResult reopenOutput();
    // Tries the drivers from next on, leaving next after the one that started.
    AudioStart openAudio(std::size_t& next);
    void finishAudioSetUp();
    void finishSetUp(MidiResult result);
    void play(const ShortMessageBytes& message);
    void choosePresetOnFirstUse(int channel);
    SynthEngineSettings engineSettings(int sampleRate) const;
    void waitForSetUp();
    // Whether the engine library is there and a sound server runs that FluidSynth's
    // drivers will find (or none is needed).
    bool soundExpected();
    // The running JACK server, waiting for the connection begun at construction; null
    // when none answered.
    std::shared_ptr<JackMonitor> jackServer();

    const SynthOptions options_;

    std::mutex mutex_;  // guards everything below up to held_
    std::condition_variable changed_;
    bool searched_ = false;  // for the SoundFont files
    bool started_ = false;   // the set-up
    // When the first open was answered at once; the set-up then starts loadDelay later.
    std::optional<SteadyClock::time_point> answeredAt_;
    bool quitting_ = false;
    bool soundExpected_ = false;
    bool setUpDone_ = false;
    bool loadDone_ = false;
    MidiResult setUpResult_ = result::NoError;
    bool loadFailed_ = false;
    std::vector<std::string> tried_;
    std::string driverName_;
    std::optional<std::filesystem::path> soundFont_;
    std::optional<std::filesystem::path> damagedSoundFont_;
    // Released by the loader once the SoundFont is loaded, just before ready_ is set.
    HoldUntilReadyBuffer held_;
    std::atomic<bool> ready_{false};

    // The opens not yet closed, and when the last went: guarded by mutex_.
    int handles_ = 0;
    SteadyClock::time_point idleSince_ = SteadyClock::now();
    // The audio output was closed for idleness: guarded by mutex_, changed under
    // outputMutex_ too, which takes one change of the output (a close, a reopen) at a time.
    bool outputClosed_ = false;
    std::mutex outputMutex_;

    // Written by the loader before setUpDone_ is set, read-only afterwards.
    std::shared_ptr<SynthEngine> engine_;
    int actualSampleRate_ = 0;
    // The channels whose General MIDI default preset has been chosen: the loader's until
    // held_ is released, the sending thread's afterwards.
    std::array<bool, 16> presetChosen_{};
    // Set by the loader before setUpDone_ is set, when the sound goes to JACK.
    SynthAudio audio_;
    // The JACK server looked for from the construction on.
    std::mutex jackMutex_;  // guards the three below
    BoundedCall<std::shared_ptr<JackMonitor>> jackConnecting_;
    std::future<bool> jackOpening_;  // the loader's
    SteadyClock::time_point jackConnectingUntil_;
    std::shared_ptr<JackMonitor> jackFound_;

    std::thread loader_;
    std::thread closer_;
};

}  // namespace zelbrin::midi
