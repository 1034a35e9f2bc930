#include "midi/services/fluid_synth_engine.h"

#include <fluidsynth.h>

#include <mutex>

#include "midi/services/quiet_glib.h"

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

}  // namespace

FluidSynthEngine::FluidSynthEngine(const SynthEngineSettings& s) {
    routeFluidLog();
    settings_ = new_fluid_settings();
    if (settings_ == nullptr) return;
    fluid_settings_setint(settings_, "synth.dynamic-sample-loading", s.dynamicSampleLoading ? 1 : 0);
    fluid_settings_setint(settings_, "synth.lock-memory", 0);
    fluid_settings_setint(settings_, "synth.polyphony", s.polyphony);
    fluid_settings_setnum(settings_, "synth.sample-rate", s.sampleRate);
    fluid_settings_setnum(settings_, "synth.gain", 0.4);
    fluid_settings_setint(settings_, "audio.period-size", s.periodSize);
    fluid_settings_setint(settings_, "audio.periods", s.periods);
    fluid_settings_setstr(settings_, "audio.jack.id", s.clientName.c_str());
    fluid_settings_setint(settings_, "audio.jack.autoconnect", 1);
    fluid_settings_setstr(settings_, "audio.pulseaudio.media-role", "music");
    synth_ = new_fluid_synth(settings_);
}

FluidSynthEngine::~FluidSynthEngine() {
    // The driver first: its thread renders from the synth until it is gone.
    if (driver_ != nullptr) delete_fluid_audio_driver(driver_);
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
}

bool FluidSynthEngine::openAudio(const std::string& driver) {
    if (driver_ != nullptr) return false;
    if (fluid_settings_setstr(settings_, "audio.driver", driver.c_str()) != FLUID_OK) return false;
    driver_ = new_fluid_audio_driver(settings_, synth_);
    return driver_ != nullptr;
}

int FluidSynthEngine::sampleRate() {
    double rate = 0;
    fluid_settings_getnum(settings_, "synth.sample-rate", &rate);
    return static_cast<int>(rate);
}

bool FluidSynthEngine::loadSoundFont(const std::filesystem::path& file) {
    // FluidSynth hands a file its own loader refused to libinstpatch, which complains
    // about it on stderr.
    const QuietGlibOnThisThread quiet;
    return fluid_synth_sfload(synth_, file.c_str(), 0) != FLUID_FAILED;
}

void FluidSynthEngine::play(const ShortMessageBytes& m) {
    if (m.status() >= 0xF0) return;  // system messages mean nothing to the synthesizer
    const int channel = m.status() & 0x0F;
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

bool FluidSynthEngine::render(float* left, float* right, int frames) {
    return fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1) == FLUID_OK;
}

}  // namespace zelbrin::midi

// The library's entry point (see CreateSynthEngine).
extern "C" __attribute__((visibility("default"))) zelbrin::midi::SynthEngine* zelbrinCreateSynthEngine(
    const zelbrin::midi::SynthEngineSettings& settings) {
    auto* engine = new zelbrin::midi::FluidSynthEngine(settings);
    if (engine->valid()) return engine;
    delete engine;
    return nullptr;
}
