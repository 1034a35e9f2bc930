// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the library that holds the synthesizer's engine (see synth_engine.h), once per
// file and process; it is never unloaded. Where the program is installed the library
// lies in the library folder beside it (lib/zelbrin/); a program run from the build
// tree, or a test, finds the one the build made.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "backends/system/synth_engine/synth_engine.h"

namespace zelbrin::midi {

// Where the library is looked for, in order: beside the running program as installed,
// then in the build tree.
std::vector<std::filesystem::path> synthEngineLibraryPlaces();

// Whether library, or when it is empty one of synthEngineLibraryPlaces, exists: a quick
// look, which does not load it.
bool synthEngineLibraryPresent(const std::filesystem::path& library = {});

// A new engine from library, or from the first of synthEngineLibraryPlaces that loads
// when library is empty. Null when no library loads, it lacks the entry point, or
// FluidSynth could not make a synthesizer. Safe from any thread.
std::unique_ptr<SynthEngine> makeSynthEngine(const SynthEngineSettings& settings,
                                             const std::filesystem::path& library = {});

}  // namespace zelbrin::midi
