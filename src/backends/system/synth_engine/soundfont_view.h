// SPDX-License-Identifier: GPL-3.0-or-later
// A SoundFont file seen with preset data of the program's own: the file's bytes up to
// its preset data (the INFO and sample data chunks, in place), then the new preset data,
// which ends the view. The synthesizer's SoundFont loader reads it through FluidSynth's
// file callbacks. It holds no file open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace zelbrin::midi {

class SoundFontView {
public:
    // presetData: a whole LIST chunk, header included, that takes the place of the file's
    // own, which starts at presetDataAt (and with it ends the file).
    SoundFontView(std::filesystem::path file, std::uint64_t presetDataAt,
                  std::vector<unsigned char> presetData);

    const std::filesystem::path& file() const { return file_; }
    // Its size as a file.
    std::uint64_t size() const { return presetDataAt_ + presetData_.size(); }

    // Copies count bytes from offset on into buffer, taking the bytes before the preset
    // data from file (file(), open for reading). False when the range passes the end or
    // the file cannot be read.
    bool read(std::FILE* file, std::uint64_t offset, void* buffer, std::uint64_t count) const;

private:
    std::filesystem::path file_;
    std::uint64_t presetDataAt_;
    std::vector<unsigned char> presetData_;
};

}  // namespace zelbrin::midi
