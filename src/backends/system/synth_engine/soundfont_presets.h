// SPDX-License-Identifier: GPL-3.0-or-later
// A SoundFont's preset data, read once, from which the synthesizer loads one preset at a
// time rather than the whole file: each preset becomes a SoundFont view of its own that
// holds it whole, with its instruments and the headers of their samples. A skeleton view
// lists every preset without zones, so that FluidSynth finds (and falls back between)
// the presets as it does in the whole file. One preset's zones load in a small part of
// the time and memory the whole file's take (figures in docs/benchmarks.md).
// It does not load samples: FluidSynth reads them from the file when a preset is chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "backends/system/synth_engine/soundfont_view.h"

namespace zelbrin::midi {

class SoundFontPresets {
public:
    // Empty when the file is not a SoundFont laid out as the standard says (INFO, sample
    // data, then preset data last), or its preset data does not add up: the synthesizer
    // then loads the file as it is.
    static std::optional<SoundFontPresets> of(const std::filesystem::path& file);

    // The preset numbered (bank, program) in the file; empty when there is none.
    std::optional<std::size_t> find(int bank, int program) const;

    SoundFontView skeleton() const;
    // preset: as find returns it.
    SoundFontView preset(std::size_t preset) const;

    std::size_t presetCount() const;

private:
    SoundFontPresets() = default;
    // The view holding the presets chosen by keep whole, or their headers alone.
    template <typename Keep>
    SoundFontView view(Keep keep, bool zones) const;

    std::filesystem::path file_;
    std::uint64_t presetDataAt_ = 0;         // where the preset data's LIST chunk starts in the file
    std::vector<unsigned char> presetData_;  // its nine sub-chunks' bodies, as in the file
    struct Place {
        std::size_t at = 0, count = 0, size = 0;  // count: records, the terminal one included
    };
    Place tables_[9];
};

}  // namespace zelbrin::midi
