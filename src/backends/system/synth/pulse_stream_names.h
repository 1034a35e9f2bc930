// SPDX-License-Identifier: GPL-3.0-or-later
// How the built-in synthesizer's sound is named in the mixers of PulseAudio and of
// PipeWire's pulse server. FluidSynth's pulse driver names its client "FluidSynth" itself,
// so the names go through libpulse's environment, which every client of this process
// reads as it connects. It touches nothing but the environment.
#pragma once

#include <string>

namespace zelbrin::midi {

// Sets the properties of the process's PulseAudio clients: application.name (overriding
// the name the client gives itself), application.id and application.icon_name (the
// program's .desktop id, the name of its icon), media.role "music", and node.name, the
// name of the stream's node in PipeWire's graph (streamName, so that it does not take the
// name of the program's own JACK clients there). A property the user has set in the
// environment (PULSE_PROP_... or PULSE_PROP_OVERRIDE_...) is left as it is. setenv is
// not safe beside a thread that reads the environment at the same moment: call it before
// the threads of the synthesizer and of the sound servers' clients start.
void namePulseStreams(const std::string& streamName);

}  // namespace zelbrin::midi
