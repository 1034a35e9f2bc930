#include "midi/services/fluid_synth_port.h"

#include <fluidsynth.h>

#include <span>
#include <utility>

#include "midi/services/backend_logs.h"
#include "midi/services/jack_monitor.h"
#include "midi/services/soundfont_locator.h"

namespace zelbrin::midi {

namespace {

// FluidSynth logs to stderr unless told otherwise; a missing sound server is routine
// here, so its messages are dropped. Set once, before the first FluidSynth object.
void routeFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(
                level, [](int, const char*, void*) {}, nullptr);
        }
    });
}

std::string displayName(const std::string& driver) {
    if (driver == "pulseaudio") return "PulseAudio";
    if (driver == "alsa") return "ALSA";
    if (driver == "jack") return "JACK";
    return driver;
}

}  // namespace

FluidSynthPort::FluidSynthPort(SynthOptions options) : options_(std::move(options)) {
    routeFluidLog();
    silenceBackendLogs();
    loader_ = std::thread([this] { load(); });
}

FluidSynthPort::~FluidSynthPort() {
    shutdown(SteadyClock::now() + JackMonitor::CallBound);
}

void FluidSynthPort::shutdown(SteadyClock::time_point deadline) {
    if (loader_.joinable()) loader_.join();
    audio_.shutdown(deadline, std::exchange(synth_, nullptr), std::exchange(settings_, nullptr));
}

void FluidSynthPort::load() {
    const std::vector<std::filesystem::path> fonts = findGeneralMidiSoundFonts(options_.soundFontDirs);
    if (fonts.empty()) return finishSetUp(result::NoSoundFont);
    {
        std::lock_guard lock(mutex_);
        soundFont_ = fonts.front();
    }

    settings_ = new_fluid_settings();
    if (settings_ == nullptr) return finishSetUp(result::NoMemory);
    fluid_settings_setint(settings_, "synth.dynamic-sample-loading", options_.dynamicSampleLoading ? 1 : 0);
    fluid_settings_setint(settings_, "synth.lock-memory", 0);
    fluid_settings_setnum(settings_, "synth.sample-rate", options_.sampleRate);
    fluid_settings_setnum(settings_, "synth.gain", 0.4);
    fluid_settings_setint(settings_, "audio.period-size", options_.periodSize);
    fluid_settings_setint(settings_, "audio.periods", options_.periods);
    fluid_settings_setstr(settings_, "audio.jack.id", options_.clientName.c_str());
    fluid_settings_setint(settings_, "audio.jack.autoconnect", 1);
    fluid_settings_setstr(settings_, "audio.pulseaudio.media-role", "music");

    synth_ = new_fluid_synth(settings_);
    if (synth_ == nullptr) return finishSetUp(result::NoMemory);
    if (!options_.offline && !openAudio()) return finishSetUp(result::NoAudio);
    // The JACK driver adopts the server's rate.
    double rate = options_.sampleRate;
    fluid_settings_getnum(settings_, "synth.sample-rate", &rate);
    actualSampleRate_ = static_cast<int>(rate);
    finishSetUp(result::NoError);

    // FluidSynth holds its API lock for the whole load; nothing on the UI thread calls
    // into the synth until held_ is released, so nothing there waits for it.
    // Loaded without choosing presets: each channel gets its General MIDI default when it
    // is first used (choosePresetOnFirstUse), so the samples of channels nobody plays,
    // the drum kit above all, are never read.
    // A file that fails to load (a truncated download, a damaged copy) is passed over for
    // the next one found, so that it hides no good one behind it.
    bool loaded = false;
    for (const std::filesystem::path& font : fonts) {
        {
            std::lock_guard lock(mutex_);
            soundFont_ = font;
        }
        {
            // FluidSynth hands a file its own loader refused to libinstpatch, which
            // complains about it on stderr.
            const QuietGlibOnThisThread quiet;
            loaded = fluid_synth_sfload(synth_, font.c_str(), 0) != FLUID_FAILED;
        }
        if (loaded) break;
        std::lock_guard lock(mutex_);
        if (!damagedSoundFont_) damagedSoundFont_ = font;
    }
    if (loaded) {
        choosePresetOnFirstUse(0);
        held_.release([this](int channel, std::span<const ShortMessageBytes> messages) {
            choosePresetOnFirstUse(channel);
            for (const ShortMessageBytes& message : messages) play(message);
        });
    } else {
        held_.discard();
    }
    std::lock_guard lock(mutex_);
    loadDone_ = true;
    loadFailed_ = !loaded;
    if (!loaded) soundFont_.reset();
    if (loaded) ready_.store(true, std::memory_order_release);
    changed_.notify_all();
}

bool FluidSynthPort::openAudio() {
    for (const std::string& driver : options_.audioDrivers) {
        if (driver == "file") continue;  // a silent file of sound helps nobody
        {
            std::lock_guard lock(mutex_);
            tried_.push_back(displayName(driver));
        }
        std::shared_ptr<JackMonitor> monitor;
        if (driver == "jack") {
            monitor = JackMonitor::connect(options_.clientName + " monitor");
            if (monitor == nullptr) continue;
        }
        if (fluid_settings_setstr(settings_, "audio.driver", driver.c_str()) != FLUID_OK) continue;
        std::uint64_t lossesAtOpen = 0;
        if (fluid_audio_driver_t* opened =
                SynthAudio::openDriver(settings_, synth_, monitor != nullptr, &lossesAtOpen)) {
            audio_.adopt(opened, std::move(monitor), lossesAtOpen);
            std::lock_guard lock(mutex_);
            driverName_ = driver;
            return true;
        }
    }
    return false;
}

void FluidSynthPort::finishSetUp(MidiResult result) {
    if (result != result::NoError) held_.discard();
    std::lock_guard lock(mutex_);
    setUpDone_ = true;
    setUpResult_ = result;
    if (result != result::NoError) loadDone_ = true;
    changed_.notify_all();
}

void FluidSynthPort::waitForSetUp() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return setUpDone_; });
}

void FluidSynthPort::reopenAudio() {
    {
        std::lock_guard lock(mutex_);
        if (!setUpDone_ || setUpResult_ != result::NoError) return;  // the loader's until then
    }
    audio_.reopen(options_.clientName, settings_, synth_);
}

MidiResult FluidSynthPort::open() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return setUpDone_; });
    if (setUpResult_ != result::NoError) return setUpResult_;
    if (audio_.lost()) return result::NoAudio;
    return loadFailed_ ? result::SoundFontDamaged : result::NoError;
}

bool FluidSynthPort::waitUntilReady(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return loadDone_; });
    return ready();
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
    fluid_synth_program_change(synth_, channel, 0);
}

void FluidSynthPort::play(const ShortMessageBytes& m) {
    if (m.status() >= 0xF0) return;  // system messages mean nothing to the synthesizer
    const int channel = m.status() & 0x0F;
    choosePresetOnFirstUse(channel);
    // Results are not checked: the bytes are valid by construction, and FluidSynth's
    // only other failure, a note-off for a note that no longer sounds, is no fault.
    switch (m.status() & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth_, channel, m.data1());
            break;
        case 0x90:
            fluid_synth_noteon(synth_, channel, m.data1(), m.data2());  // velocity 0 is a note-off
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth_, channel, m.data1(), m.data2());
            break;
        case 0xB0:
            fluid_synth_cc(synth_, channel, m.data1(), m.data2());
            break;
        case 0xC0:
            // A bank the SoundFont lacks falls back to bank 0 inside FluidSynth.
            fluid_synth_program_change(synth_, channel, m.data1());
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth_, channel, m.data1());
            break;
        case 0xE0:
            fluid_synth_pitch_bend(synth_, channel, m.data1() | (m.data2() << 7));
            break;
        default:  // none left: system messages returned above
            break;
    }
}

bool FluidSynthPort::renderOffline(float* left, float* right, int frames) {
    if (!options_.offline || !ready()) return false;
    return fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1) == FLUID_OK;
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
