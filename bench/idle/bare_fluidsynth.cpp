// SPDX-License-Identifier: GPL-3.0-or-later
// The idle bench's measure for the built-in synthesizer: a program that does nothing but
// run FluidSynth on JACK with a General MIDI SoundFont loaded, at FluidSynth's defaults
// otherwise, until SIGTERM or SIGINT.
//   bare_fluidsynth <SoundFont>
#include <fluidsynth.h>
#include <signal.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <SoundFont>\n", argv[0]);
        return 2;
    }
    // Blocked before any thread starts, so that every thread leaves them to sigwait.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setstr(settings, "audio.driver", "jack");
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (fluid_synth_sfload(synth, argv[1], 1) == FLUID_FAILED) {
        std::fprintf(stderr, "could not load the SoundFont %s\n", argv[1]);
        return 1;
    }
    fluid_audio_driver_t* driver = new_fluid_audio_driver(settings, synth);
    if (driver == nullptr) {
        std::fprintf(stderr, "could not open FluidSynth's JACK output\n");
        return 1;
    }
    int signal = 0;
    sigwait(&stopping, &signal);
    delete_fluid_audio_driver(driver);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return 0;
}
