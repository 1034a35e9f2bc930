// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth/fluid_synth_port.h"

#include <algorithm>
#include <future>
#include <span>
#include <utility>

#include "backends/system/jack/backend_logs.h"
#include "backends/system/jack/jack_monitor.h"
#include "backends/system/synth/pulse_stream_names.h"
#include "backends/system/synth/sound_server_probe.h"
#include "backends/system/synth/soundfont_check.h"
#include "backends/system/synth/soundfont_locator.h"
#include "backends/system/synth/synth_engine_library.h"
#include "midi/midi_bytes.h"

namespace zelbrin::midi {

namespace {

// How long the set-up waits for the sound's open on JACK: a busy server at start-up
// takes seconds to let a client in.
constexpr auto JackSoundOpenBound = std::chrono::seconds(6);

std::string displayName(const std::string& driver) {
    if (driver == "pulseaudio") return "PulseAudio";
    if (driver == "alsa") return "ALSA";
    if (driver == "jack") return "JACK";
    return driver;
}

}  // namespace

FluidSynthPort::FluidSynthPort(SynthOptions options, SynthAudio::ClientSource jackClients)
    : options_(std::move(options)), audio_(std::move(jackClients)) {
    silenceBackendLogs();
    // Before the threads below: the environment is read by FluidSynth's pulse driver.
    if (!options_.offline && std::find(options_.audioDrivers.begin(), options_.audioDrivers.end(),
                                       "pulseaudio") != options_.audioDrivers.end()) {
        namePulseStreams(options_.clientName);
    }
    // Whether a JACK server runs is needed by the first open; connecting takes a while.
    if (!options_.offline && std::find(options_.audioDrivers.begin(), options_.audioDrivers.end(), "jack") !=
                                 options_.audioDrivers.end()) {
        jackConnecting_ = JackMonitor::startConnect(options_.clientName + " monitor");
        jackConnectingUntil_ = SteadyClock::now() + JackMonitor::CallBound;
    }
    loader_ = std::thread([this] { load(); });
    if (!options_.offline) closer_ = std::thread([this] { closeWhenIdle(); });
}

FluidSynthPort::~FluidSynthPort() {
    shutdown(SteadyClock::now() + JackMonitor::CallBound);
}

void FluidSynthPort::shutdown(SteadyClock::time_point deadline) {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        changed_.notify_all();
    }
    if (loader_.joinable()) loader_.join();
    if (closer_.joinable()) closer_.join();
    jackConnecting_.abandon();
    // The engine goes once nothing renders from it: a JACK client's cycle may, until the
    // client has closed.
    audio_.shutdown(deadline);
    engine_.reset();
}

void FluidSynthPort::load() {
    const std::vector<SoundFontCandidate> candidates =
        findGeneralMidiSoundFontCandidates(options_.soundFontDirs);
    if (candidates.empty()) return finishSetUp(result::NoSoundFont);
    // Files that are no SoundFont at all fail here, without FluidSynth: one that exists
    // under a SoundFont's name is that SoundFont damaged (its text names it), not missing.
    std::vector<std::filesystem::path> fonts;
    for (const SoundFontCandidate& candidate : candidates) {
        if (candidate.startsAsSoundFont) {
            fonts.push_back(candidate.file);
            continue;
        }
        std::lock_guard lock(mutex_);
        if (fonts.empty() && !damagedSoundFont_) damagedSoundFont_ = candidate.file;
    }
    if (fonts.empty()) return finishSetUp(result::SoundFontDamaged);
    {
        std::lock_guard lock(mutex_);
        searched_ = true;
        soundFont_ = fonts.front();
        changed_.notify_all();
    }
    {
        // FluidSynth and its libraries load once the first open is answered: while the
        // window is built they would only slow it down, fighting it for the process's
        // memory map.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return started_ || answeredAt_ || quitting_; });
        if (!started_ && answeredAt_)
            changed_.wait_until(lock, *answeredAt_ + options_.loadDelay,
                                [this] { return started_ || quitting_; });
        if (quitting_) return;
    }

    engine_ = makeSynthEngine(engineSettings(options_.sampleRate), options_.engineLibrary);
    if (engine_ == nullptr) return finishSetUp(result::NoSynthesizer);
    // The sound on JACK takes the program's client and registers and connects two ports
    // there (a few milliseconds on the server); it opens while the SoundFont loads.
    std::size_t next = 0;
    const AudioStart audio = options_.offline ? AudioStart::Open : openAudio(next);
    if (audio == AudioStart::None) return finishSetUp(result::NoAudio);
    if (audio == AudioStart::Open) finishAudioSetUp();

    // FluidSynth holds its API lock for the whole load; nothing on the UI thread calls
    // into the synth until held_ is released, so nothing there waits for it.
    // Loaded without choosing presets: each channel gets its General MIDI default when it
    // is first used (choosePresetOnFirstUse), so the samples of channels nobody plays,
    // the drum kit above all, are never read.
    // A file that fails to load (a truncated download, a damaged copy), or that would
    // load and play nothing (no preset, samples past its sample data), is passed over for
    // the next one found, so that it hides no good one behind it.
    bool loaded = false;
    for (const std::filesystem::path& font : fonts) {
        {
            std::lock_guard lock(mutex_);
            soundFont_ = font;
        }
        loaded = soundFontFault(font) == SoundFontFault::None && engine_->loadSoundFont(font);
        if (loaded) break;
        std::lock_guard lock(mutex_);
        if (!damagedSoundFont_) damagedSoundFont_ = font;
    }
    // The first preset's samples are read while the JACK sound opens.
    if (loaded) choosePresetOnFirstUse(0);
    if (audio == AudioStart::Opening) {
        if (jackOpening_.get()) {
            std::lock_guard lock(mutex_);
            driverName_ = "jack";
        } else if (openAudio(next) != AudioStart::Open) {  // the drivers after JACK, in turn
            return finishSetUp(result::NoAudio);
        }
        // The sound's loss is the program's client's to tell: the monitor that found the
        // server is no longer needed.
        {
            std::lock_guard jackLock(jackMutex_);
            jackFound_.reset();
        }
        finishAudioSetUp();
    }
    if (loaded) {
        held_.release([this](int channel, std::span<const ShortMessageBytes> messages) {
            choosePresetOnFirstUse(channel);
            for (const ShortMessageBytes& message : messages) play(message);
        });
    } else {
        held_.discard();
    }
    {
        std::lock_guard lock(mutex_);
        loadDone_ = true;
        loadFailed_ = !loaded;
        if (!loaded) soundFont_.reset();
        if (loaded) ready_.store(true, std::memory_order_release);
        changed_.notify_all();
    }
}

SynthEngineSettings FluidSynthPort::engineSettings(int sampleRate) const {
    SynthEngineSettings settings;
    settings.sampleRate = sampleRate;
    settings.periodSize = options_.periodSize;
    settings.periods = options_.periods;
    settings.polyphony = options_.polyphony;
    settings.dynamicSampleLoading = options_.dynamicSampleLoading;
    settings.presetsOnDemand = options_.presetsOnDemand;
    settings.clientName = options_.clientName;
    return settings;
}

FluidSynthPort::AudioStart FluidSynthPort::openAudio(std::size_t& next) {
    for (; next < options_.audioDrivers.size(); ++next) {
        const std::string& driver = options_.audioDrivers[next];
        if (driver == "file") continue;  // a silent file of sound helps nobody
        {
            std::lock_guard lock(mutex_);
            tried_.push_back(displayName(driver));
        }
        if (driver == "jack") {
            // Only while a server runs, so that none is started.
            const std::shared_ptr<JackMonitor> server = jackServer();
            if (server == nullptr) continue;
            ++next;
            // Rendered in the server's cycle, at its rate: nothing is loaded yet, so an
            // engine made for another rate is made again.
            const int rate = static_cast<int>(server->sampleRate());
            if (rate > 0 && engine_->sampleRate() != rate) {
                std::shared_ptr<SynthEngine> remade =
                    makeSynthEngine(engineSettings(rate), options_.engineLibrary);
                if (remade != nullptr) engine_ = std::move(remade);
            }
            jackOpening_ = std::async(std::launch::async, [this, server, engine = engine_] {
                return audio_.open(server, engine, SteadyClock::now() + JackSoundOpenBound);
            });
            return AudioStart::Opening;
        }
        if (engine_->openAudio(driver)) {
            // A server found for nothing lets go of its client.
            {
                std::lock_guard jackLock(jackMutex_);
                jackFound_.reset();
            }
            std::lock_guard lock(mutex_);
            driverName_ = driver;
            return AudioStart::Open;
        }
    }
    return AudioStart::None;
}

void FluidSynthPort::finishAudioSetUp() {
    actualSampleRate_ = engine_->sampleRate();  // on JACK, the server's
    finishSetUp(result::NoError);
}

void FluidSynthPort::finishSetUp(MidiResult result) {
    if (result != result::NoError) held_.discard();
    std::lock_guard lock(mutex_);
    searched_ = true;
    setUpDone_ = true;
    setUpResult_ = result;
    if (result != result::NoError) loadDone_ = true;
    changed_.notify_all();
}

std::shared_ptr<JackMonitor> FluidSynthPort::jackServer() {
    std::lock_guard lock(jackMutex_);
    if (jackConnecting_.valid() && jackConnecting_.waitUntil(jackConnectingUntil_))
        jackFound_ = jackConnecting_.take().value_or(nullptr);
    return jackFound_;
}

bool FluidSynthPort::soundExpected() {
    if (!synthEngineLibraryPresent(options_.engineLibrary)) return false;
    if (options_.offline) return true;
    for (const std::string& driver : options_.audioDrivers) {
        if (driver == "pulseaudio" && pulseServerListening()) return true;
        if (driver == "jack" && jackServer() != nullptr) return true;
    }
    return false;
}

void FluidSynthPort::start() {
    std::lock_guard lock(mutex_);
    started_ = true;
    changed_.notify_all();
}

void FluidSynthPort::waitForSetUp() {
    start();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return setUpDone_; });
}

void FluidSynthPort::reopenAudio(std::shared_ptr<JackMonitor> monitor) {
    {
        std::lock_guard lock(mutex_);
        if (!setUpDone_ || setUpResult_ != result::NoError) return;  // the loader's until then
    }
    audio_.reopen(std::move(monitor), engine_);
}

void FluidSynthPort::close(SteadyClock::time_point) {
    std::lock_guard lock(mutex_);
    if (handles_ > 0 && --handles_ == 0) idleSince_ = SteadyClock::now();
    changed_.notify_all();
}

void FluidSynthPort::closeWhenIdle() {
    std::unique_lock lock(mutex_);
    const auto idle = [this] {
        return loadDone_ && setUpResult_ == result::NoError && handles_ == 0 && !outputClosed_;
    };
    for (;;) {
        changed_.wait(lock, [&] { return quitting_ || idle(); });
        if (quitting_) return;
        if (changed_.wait_until(lock, idleSince_ + options_.idleClose, [&] { return quitting_ || !idle(); }))
            continue;
        lock.unlock();
        closeOutput();
        lock.lock();
    }
}

void FluidSynthPort::closeOutput() {
    const std::lock_guard output(outputMutex_);
    std::string driver;
    {
        std::lock_guard lock(mutex_);
        if (quitting_ || handles_ != 0 || outputClosed_) return;
        driver = driverName_;
    }
    // What still sounds is ended (All Sound Off on each channel): it would go on from
    // where it stopped once the output opens again.
    for (unsigned char channel = 0; channel < 16; ++channel)
        engine_->play({{static_cast<unsigned char>(0xB0 | channel), 120, 0}, 3});
    bool closed = true;
    if (driver == "jack") {
        closed = audio_.close(SteadyClock::now() + JackMonitor::CallBound);
    } else {
        engine_->closeAudio();
    }
    std::lock_guard lock(mutex_);
    // A reopen under way after a server's loss keeps it open a while longer.
    if (closed) {
        outputClosed_ = true;
    } else {
        idleSince_ = SteadyClock::now();
    }
}

MidiResult FluidSynthPort::reopenOutput() {
    std::string driver;
    {
        std::lock_guard lock(mutex_);
        driver = driverName_;
    }
    const bool opened = driver == "jack"
                            ? audio_.open(nullptr, engine_, SteadyClock::now() + JackMonitor::CallBound)
                            : engine_->openAudio(driver);
    if (!opened) return result::NoAudio;
    std::lock_guard lock(mutex_);
    outputClosed_ = false;
    return result::NoError;
}

MidiResult FluidSynthPort::open() {
    if (const MidiResult status = openShared(); status != result::NoError) return status;
    const std::lock_guard output(outputMutex_);
    bool closed = false;
    {
        std::lock_guard lock(mutex_);
        closed = outputClosed_;
    }
    if (closed) {
        if (const MidiResult status = reopenOutput(); status != result::NoError) return status;
    }
    std::lock_guard lock(mutex_);
    ++handles_;
    changed_.notify_all();
    return result::NoError;
}

MidiResult FluidSynthPort::openShared() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return searched_; });
    if (!setUpDone_ && !started_ && !answeredAt_) {
        // The first open: a sound server found running, where FluidSynth will find it
        // too, answers it at once, and the set-up follows the answer. Where none is
        // found, the open waits for FluidSynth's own attempts, so that it fails as they
        // do.
        lock.unlock();
        const bool expected = soundExpected();
        lock.lock();
        soundExpected_ = expected;
        if (expected) {
            answeredAt_ = SteadyClock::now();
        } else {
            started_ = true;
        }
        changed_.notify_all();
    }
    if (!setUpDone_ && soundExpected_) return result::NoError;
    changed_.wait(lock, [this] { return setUpDone_; });
    if (setUpResult_ != result::NoError) return setUpResult_;
    if (audio_.lost()) return result::NoAudio;
    return loadFailed_ ? result::SoundFontDamaged : result::NoError;
}

bool FluidSynthPort::waitUntilReady(std::chrono::milliseconds timeout) {
    start();
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return loadDone_; });
    return ready();
}

void FluidSynthPort::waitForLoad(SteadyClock::time_point askedBy, SteadyClock::time_point deadline,
                                 const std::atomic<bool>* cutShort) {
    const auto cut = [cutShort] { return cutShort != nullptr && cutShort->load(std::memory_order_acquire); };
    // Nobody tells changed_ of cutShort: the waits look at it every 5 ms.
    const auto waitUntil = [&](SteadyClock::time_point until, const auto& done,
                               std::unique_lock<std::mutex>& lock) {
        while (!done() && !cut() && SteadyClock::now() < until) {
            const SteadyClock::time_point slice = SteadyClock::now() + std::chrono::milliseconds(5);
            changed_.wait_until(lock, cutShort != nullptr ? std::min(until, slice) : until);
        }
        return done();
    };
    std::unique_lock lock(mutex_);
    if (!waitUntil(
            askedBy, [this] { return loadDone_ || started_ || answeredAt_.has_value(); }, lock))
        return;
    waitUntil(
        deadline, [this] { return loadDone_; }, lock);
}

MidiResult FluidSynthPort::send(const ShortMessageBytes& message) {
    if (!ready()) {
        {
            std::lock_guard lock(mutex_);
            if (setUpDone_ && setUpResult_ != result::NoError) return setUpResult_;
            if (loadFailed_) return result::SoundFontDamaged;
        }
        // False once the loader has released what was held: then this plays like any other.
        if (held_.hold(message)) return result::NoError;
    }
    if (audio_.lost()) return result::NoAudio;
    play(message);
    return result::NoError;
}

void FluidSynthPort::choosePresetOnFirstUse(int channel) {
    if (presetChosen_[static_cast<std::size_t>(channel)]) return;
    presetChosen_[static_cast<std::size_t>(channel)] = true;
    // Program 0 of bank 0, or of the drum bank on the drum channel (channel 10).
    engine_->play({{static_cast<unsigned char>(status::ProgramChange | channel), 0, 0}, 2});
}

void FluidSynthPort::play(const ShortMessageBytes& m) {
    if (m.status() >= status::System) return;  // system messages mean nothing to the synthesizer
    choosePresetOnFirstUse(m.status() & status::ChannelMask);
    engine_->play(m);
}

bool FluidSynthPort::renderOffline(float* left, float* right, int frames) {
    if (!options_.offline || !ready()) return false;
    return engine_->render(left, right, frames);
}

std::string FluidSynthPort::audioDriver() {
    waitForSetUp();
    std::lock_guard lock(mutex_);
    return driverName_;
}

std::vector<std::string> FluidSynthPort::triedDrivers() {
    waitForSetUp();
    std::lock_guard lock(mutex_);
    return tried_;
}

std::optional<std::filesystem::path> FluidSynthPort::soundFont() {
    waitForSetUp();
    std::lock_guard lock(mutex_);
    return soundFont_;
}

std::string FluidSynthPort::damagedSoundFont() {
    std::lock_guard lock(mutex_);
    return damagedSoundFont_ ? damagedSoundFont_->string() : std::string();
}

int FluidSynthPort::sampleRate() {
    waitForSetUp();
    return actualSampleRate_;
}

double FluidSynthPort::outputLatencyMs() {
    const std::string driver = audioDriver();
    if (driver.empty() || actualSampleRate_ <= 0) return 0;
    if (driver == "jack") {
        // The synthesizer renders inside the JACK cycle: one server period.
        const std::shared_ptr<JackMonitor> monitor = audio_.jackMonitor();
        if (monitor == nullptr || monitor->sampleRate() == 0) return 0;
        return 1000.0 * monitor->bufferSize() / monitor->sampleRate();
    }
    return 1000.0 * options_.periodSize * options_.periods / actualSampleRate_;
}

}  // namespace zelbrin::midi
