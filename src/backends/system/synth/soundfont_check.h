// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a SoundFont that FluidSynth would load can sound at all. FluidSynth loads a
// file without a single preset, and one whose samples lie past the end of its sample
// data (it disables such a sample and plays silence in its place), as if nothing were
// wrong; the synthesizer passes such a file over as it does one that fails to load.
// It reads the file's chunk headers, preset headers and sample headers alone; what it
// cannot read as a SoundFont laid out as the standard says is left to FluidSynth.
#pragma once

#include <filesystem>

namespace zelbrin::midi {

enum class SoundFontFault {
    None,               // plays, as far as can be told here
    NoPreset,           // the preset headers hold the terminal record alone
    SampleOutsideData,  // a sample that FluidSynth would disable: its end past the sample
                        // data, or fewer than 4 sample points between its start and end
};

SoundFontFault soundFontFault(const std::filesystem::path& file);

}  // namespace zelbrin::midi
