// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesizer's engine on FluidSynth: one settings object, one synthesizer and at
// most one audio driver, owned together. Built into the engine library only.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "backends/system/synth_engine/soundfont_presets.h"
#include "backends/system/synth_engine/synth_engine.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

namespace zelbrin::midi {

class FluidSynthEngine : public SynthEngine {
public:
    // Check valid() before use: FluidSynth may fail to make its objects.
    explicit FluidSynthEngine(const SynthEngineSettings& settings);
    ~FluidSynthEngine() override;
    FluidSynthEngine(const FluidSynthEngine&) = delete;
    FluidSynthEngine& operator=(const FluidSynthEngine&) = delete;

    bool valid() const { return synth_ != nullptr; }

    bool openAudio(const std::string& driver) override;
    void closeAudio() override;
    int sampleRate() override;
    bool loadSoundFont(const std::filesystem::path& file) override;
    void play(const ShortMessageBytes& message) override;
    bool render(float* left, float* right, int frames) override;

private:
    // Holds busy_ from its construction to its destruction.
    class Loading {
    public:
        explicit Loading(std::atomic_flag& busy);
        ~Loading();
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;

    private:
        std::atomic_flag& busy_;
    };

    // After a program change on channel: when FluidSynth chose the skeleton's preset,
    // loads that preset and chooses program again.
    void loadChosenPreset(int channel, int program);

    const bool presetsOnDemand_;
    std::optional<SoundFontPresets> presets_;  // empty: the SoundFont was loaded whole
    int skeleton_ = -1;                        // its FluidSynth id
    std::map<std::size_t, int> loaded_;        // preset -> FluidSynth id
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    // Held by a render, and by a load, which waits for a render under way while a render
    // gives way to a load (see render): FluidSynth's own lock would hold the render up for
    // the whole load.
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
};

}  // namespace zelbrin::midi
