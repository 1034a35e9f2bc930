// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth_engine/fluid_synth_engine.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backends/system/synth_engine/quiet_glib.h"
#include "midi/midi_bytes.h"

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

// The views the synthesizer loaded, by the names handed to FluidSynth, which gives its
// file callbacks the name alone; they live as long as the process, since FluidSynth
// reopens a view to read a preset's samples whenever the preset is chosen. A name that
// is no view's is opened as a file.
std::mutex viewsMutex;
std::map<std::string, std::shared_ptr<const SoundFontView>> viewsByName;

std::string registerView(SoundFontView view) {
    std::lock_guard lock(viewsMutex);
    const std::string name = view.file().string() + "#" + std::to_string(viewsByName.size());
    viewsByName.emplace(name, std::make_shared<const SoundFontView>(std::move(view)));
    return name;
}

std::shared_ptr<const SoundFontView> viewOf(const char* name) {
    std::lock_guard lock(viewsMutex);
    const auto found = viewsByName.find(name);
    return found == viewsByName.end() ? nullptr : found->second;
}

struct OpenFile {
    std::FILE* file;
    std::shared_ptr<const SoundFontView> view;
    std::uint64_t size;
    std::uint64_t position = 0;
    // Where the stream stands in a plain file: FluidSynth reads its chunks in thousands
    // of small reads in order, which a seek before each would turn into system calls.
    std::uint64_t streamAt = 0;
};

void* openFile(const char* name) {
    std::shared_ptr<const SoundFontView> view = viewOf(name);
    std::FILE* file = std::fopen(view != nullptr ? view->file().c_str() : name, "rb");
    if (file == nullptr) return nullptr;
    std::uint64_t size = 0;
    if (view != nullptr) {
        size = view->size();
    } else if (::fseeko(file, 0, SEEK_END) == 0) {
        size = static_cast<std::uint64_t>(::ftello(file));
    }
    return new OpenFile{file, std::move(view), size, 0, size};
}

int readFile(void* buffer, fluid_long_long_t count, void* handle) {
    auto* f = static_cast<OpenFile*>(handle);
    if (count < 0) return FLUID_FAILED;
    const auto n = static_cast<std::uint64_t>(count);
    bool read = false;
    if (f->view != nullptr) {
        read = f->view->read(f->file, f->position, buffer, n);
    } else {
        read = (f->streamAt == f->position ||
                ::fseeko(f->file, static_cast<off_t>(f->position), SEEK_SET) == 0) &&
               std::fread(buffer, 1, n, f->file) == n;
        f->streamAt = read ? f->position + n : ~std::uint64_t{0};
    }
    if (!read) return FLUID_FAILED;
    f->position += n;
    return FLUID_OK;
}

int seekFile(void* handle, fluid_long_long_t offset, int origin) {
    auto* f = static_cast<OpenFile*>(handle);
    fluid_long_long_t base = 0;
    if (origin == SEEK_CUR) base = static_cast<fluid_long_long_t>(f->position);
    if (origin == SEEK_END) base = static_cast<fluid_long_long_t>(f->size);
    const fluid_long_long_t target = base + offset;
    if (target < 0 || static_cast<std::uint64_t>(target) > f->size) return FLUID_FAILED;
    f->position = static_cast<std::uint64_t>(target);
    return FLUID_OK;
}

fluid_long_long_t tellFile(void* handle) {
    return static_cast<fluid_long_long_t>(static_cast<OpenFile*>(handle)->position);
}

int closeFile(void* handle) {
    auto* f = static_cast<OpenFile*>(handle);
    std::fclose(f->file);
    delete f;
    return FLUID_OK;
}

}  // namespace

FluidSynthEngine::FluidSynthEngine(const SynthEngineSettings& s) : presetsOnDemand_(s.presetsOnDemand) {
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
    // No role of FluidSynth's: it would set it in the environment from this thread, while
    // others run; the synthesizer's port sets it with the stream's names beforehand.
    fluid_settings_setstr(settings_, "audio.pulseaudio.media-role", "");
    synth_ = new_fluid_synth(settings_);
    if (synth_ == nullptr) return;
    // FluidSynth's own SoundFont loader reading through the callbacks above, tried first;
    // the synthesizer owns it.
    if (fluid_sfloader_t* loader = new_fluid_defsfloader(settings_)) {
        fluid_sfloader_set_callbacks(loader, &openFile, &readFile, &seekFile, &tellFile, &closeFile);
        fluid_synth_add_sfloader(synth_, loader);
    }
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

void FluidSynthEngine::closeAudio() {
    if (driver_ == nullptr) return;
    delete_fluid_audio_driver(driver_);
    driver_ = nullptr;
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
    const Loading loading(busy_);
    presets_.reset();
    if (presetsOnDemand_) presets_ = SoundFontPresets::of(file);
    if (presets_) {
        skeleton_ = fluid_synth_sfload(synth_, registerView(presets_->skeleton()).c_str(), 0);
        if (skeleton_ != FLUID_FAILED) return true;
        presets_.reset();
    }
    return fluid_synth_sfload(synth_, file.c_str(), 0) != FLUID_FAILED;
}

void FluidSynthEngine::loadChosenPreset(int channel, int program) {
    // The preset FluidSynth chose, after its fallbacks: not the channel's bank and program.
    fluid_preset_t* chosen = fluid_synth_get_channel_preset(synth_, channel);
    if (chosen == nullptr || fluid_sfont_get_id(fluid_preset_get_sfont(chosen)) != skeleton_) return;
    const std::optional<std::size_t> preset =
        presets_->find(fluid_preset_get_banknum(chosen), fluid_preset_get_num(chosen));
    if (!preset || loaded_.count(*preset) != 0) return;
    const QuietGlibOnThisThread quiet;
    loaded_[*preset] = fluid_synth_sfload(synth_, registerView(presets_->preset(*preset)).c_str(), 0);
    // Chosen again, the program now finds the loaded preset before the skeleton's, with
    // FluidSynth's fallbacks (bank 0, the standard drum kit) as over the whole file.
    fluid_synth_program_change(synth_, channel, program);
}

void FluidSynthEngine::play(const ShortMessageBytes& m) {
    if (m.status() >= status::System) return;  // system messages mean nothing to the synthesizer
    const int channel = m.status() & status::ChannelMask;
    // Results are not checked: the bytes are valid by construction, and FluidSynth's
    // only other failure, a note-off for a note that no longer sounds, is no fault.
    switch (m.status() & status::KindMask) {
        case status::NoteOff:
            fluid_synth_noteoff(synth_, channel, m.data1());
            break;
        case status::NoteOn:
            fluid_synth_noteon(synth_, channel, m.data1(), m.data2());  // velocity 0 is a note-off
            break;
        case status::KeyPressure:
            fluid_synth_key_pressure(synth_, channel, m.data1(), m.data2());
            break;
        case status::ControlChange:
            fluid_synth_cc(synth_, channel, m.data1(), m.data2());
            break;
        case status::ProgramChange: {
            // The preset's samples are read here, on their first choice (dynamic sample
            // loading). A bank the SoundFont lacks falls back to bank 0 inside FluidSynth.
            const Loading loading(busy_);
            fluid_synth_program_change(synth_, channel, m.data1());
            if (presets_) loadChosenPreset(channel, m.data1());
            break;
        }
        case status::ChannelPressure:
            fluid_synth_channel_pressure(synth_, channel, m.data1());
            break;
        case status::PitchBend:
            fluid_synth_pitch_bend(synth_, channel, m.data1() | (m.data2() << 7));
            break;
        default:  // none left: system messages returned above
            break;
    }
}

bool FluidSynthEngine::render(float* left, float* right, int frames) {
    if (busy_.test_and_set(std::memory_order_acquire)) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return true;
    }
    const bool rendered = fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1) == FLUID_OK;
    busy_.clear(std::memory_order_release);
    return rendered;
}

FluidSynthEngine::Loading::Loading(std::atomic_flag& busy) : busy_(busy) {
    while (busy_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
}

FluidSynthEngine::Loading::~Loading() {
    busy_.clear(std::memory_order_release);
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
