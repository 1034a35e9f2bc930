// SPDX-License-Identifier: GPL-3.0-or-later
// The FluidSynth side of the built-in synthesizer, behind a plain interface: it lives in
// a library of its own (zelbrin-synth.so), so that FluidSynth and the many libraries it
// pulls in are loaded by the synthesizer's loader thread alone, while the window starts,
// and not by the program's start (see loadSynthEngine). It plays what it is told and
// keeps no state of the program's.
#pragma once

#include <filesystem>
#include <string>

#include "midi/short_message_bytes.h"

namespace zelbrin::midi {

struct SynthEngineSettings {
    int sampleRate = 48000;
    int periodSize = 256;
    int periods = 2;
    int polyphony = 256;
    bool dynamicSampleLoading = true;
    // Each preset's zones loaded when a channel first chooses it (see SoundFontPresets)
    // rather than all at once.
    bool presetsOnDemand = true;
    std::string clientName;  // at the sound server
};

// Not thread-safe except where said: one thread sets it up and loads, then one sends,
// while the audio driver's thread renders. The audio output (openAudio, closeAudio) may
// be opened and closed on a thread of its own while another sends, one such call at a
// time.
class SynthEngine {
public:
    // Closes the audio output (unless it was left, see leaveAudioUnclosed), then frees
    // the synthesizer.
    virtual ~SynthEngine() = default;

    // Opens FluidSynth's audio driver of that name ("pulseaudio", "alsa"); false when
    // FluidSynth lacks it or it does not open. At most one is open.
    virtual bool openAudio(const std::string& driver) = 0;
    // Closes the audio driver open, if any, keeping the synthesizer and all it holds:
    // openAudio may open one again. Waits for the driver's thread to end.
    virtual void closeAudio() = 0;
    // The rate the synthesizer renders at, as made.
    virtual int sampleRate() = 0;

    // Loads a SoundFont without choosing presets; false when the file fails to load.
    virtual bool loadSoundFont(const std::filesystem::path& file) = 0;

    // Plays one channel message; system messages are ignored. Safe while the driver
    // renders.
    virtual void play(const ShortMessageBytes& message) = 0;

    // Renders frames of stereo sound; for a synthesizer without an audio driver. Any
    // thread, beside one that plays. It never waits for a SoundFont or a preset being
    // loaded: it renders silence meanwhile (a JACK cycle must not wait for a load).
    virtual bool render(float* left, float* right, int frames) = 0;
};

// The library's one entry point, looked up by name.
using CreateSynthEngine = SynthEngine* (*)(const SynthEngineSettings& settings);
inline constexpr const char* CreateSynthEngineSymbol = "zelbrinCreateSynthEngine";

}  // namespace zelbrin::midi
