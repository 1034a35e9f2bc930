// A General MIDI SoundFont cut down to what the program can play, for the synthesizer
// to load in its place: the melodic instruments of bank 0 with only their zones that
// reach the notes played, and the standard drum kit (bank 128, program 0) whole. The
// other banks (variations, the other drum kits) are left out; FluidSynth falls back
// from them to bank 0 and to the standard kit. The cut SoundFont is the file itself up
// to its preset data, then preset data of its own: the samples keep their places, and
// a sample is read from the file only when an instrument that uses it is chosen. For
// FluidR3 that leaves half the zones, and a third of the piano's samples.
// It reads the file's preset data once; it does not load samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelbrin::midi {

struct PlayedNotes {
    int lowest = 0;
    int highest = 127;
};

class SoundFontSubset {
public:
    // The cut view of file; empty when the file is not a SoundFont laid out as the
    // standard says (INFO, sample data, then preset data last), or its preset data does
    // not add up. The synthesizer then loads the file as it is.
    static std::optional<SoundFontSubset> of(const std::filesystem::path& file, PlayedNotes notes);

    // Its size as a file: the file's bytes before the preset data, then the new preset
    // data.
    std::uint64_t size() const { return presetDataAt_ + presetData_.size(); }

    // Copies count bytes from offset on into buffer, taking the bytes before the preset
    // data from file (the file the view was made of, open for reading). False when the
    // range passes the end or the file cannot be read.
    bool read(std::FILE* file, std::uint64_t offset, void* buffer, std::uint64_t count) const;

    // What was kept, for the tests and the benches.
    struct Counts {
        int presets = 0, presetZones = 0, instruments = 0, instrumentZones = 0;
    };
    Counts kept() const { return kept_; }
    Counts original() const { return original_; }

private:
    SoundFontSubset() = default;

    std::uint64_t presetDataAt_ = 0;         // where the preset data's LIST chunk starts in the file
    std::uint32_t riffSize_ = 0;             // the new size field of the RIFF chunk
    std::vector<unsigned char> presetData_;  // the new LIST chunk, header included
    Counts kept_, original_;
};

}  // namespace zelbrin::midi
