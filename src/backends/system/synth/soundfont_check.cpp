// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth/soundfont_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "backends/system/synth_engine/soundfont_riff.h"

namespace zelbrin::midi {

namespace {

// SoundFont 2.01 (and FluidSynth's SF3): record sizes, sample header fields, sample types.
constexpr std::uint64_t PresetHeaderSize = 38, SampleHeaderSize = 46;
constexpr std::size_t SampleStartAt = 20, SampleEndAt = 24, SampleTypeAt = 44;
constexpr std::uint16_t RomSample = 0x8000;
constexpr std::uint16_t VorbisSample = 0x10;  // SF3: start and end count bytes, not points
// FluidSynth disables a sample with fewer points than this between start and end.
constexpr std::uint32_t ShortestSample = 4;

using riff::u16;
using riff::u32;

struct Chunk {
    std::uint64_t bodyAt = 0;
    std::uint32_t size = 0;
};

// The sub-chunk id within the LIST whose body spans [from, end); empty when absent or
// when the chunks do not add up.
std::optional<Chunk> subChunk(std::ifstream& in, std::uint64_t from, std::uint64_t end, const char* id) {
    for (std::uint64_t at = from; at + 8 <= end;) {
        unsigned char header[8];
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
        const std::uint32_t size = u32(header + 4);
        if (at + 8 + size > end) return std::nullopt;
        if (std::memcmp(header, id, 4) == 0) return Chunk{at + 8, size};
        at += 8 + std::uint64_t{size} + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

SoundFontFault soundFontFault(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::optional<std::uint64_t> riffEnd = riff::soundFontFormEnd(in, file);
    if (!riffEnd) return SoundFontFault::None;

    std::optional<Chunk> samples, presets, sampleHeaders;
    const bool read = riff::forEachTopChunk(in, *riffEnd, [&](const riff::TopChunk& chunk) {
        const std::uint64_t end = std::min(chunk.at + 8 + chunk.size, *riffEnd);
        if (chunk.isList("sdta")) samples = subChunk(in, chunk.at + 12, end, "smpl");
        if (chunk.isList("pdta")) {
            presets = subChunk(in, chunk.at + 12, end, "phdr");
            sampleHeaders = subChunk(in, chunk.at + 12, end, "shdr");
        }
        return true;
    });
    if (!read) return SoundFontFault::None;
    if (!presets || presets->size % PresetHeaderSize != 0) return SoundFontFault::None;
    if (presets->size / PresetHeaderSize <= 1) return SoundFontFault::NoPreset;
    if (!samples || !sampleHeaders || sampleHeaders->size % SampleHeaderSize != 0)
        return SoundFontFault::None;

    std::vector<unsigned char> records(sampleHeaders->size);
    in.seekg(static_cast<std::streamoff>(sampleHeaders->bodyAt));
    if (!in.read(reinterpret_cast<char*>(records.data()), static_cast<std::streamsize>(records.size())))
        return SoundFontFault::None;
    const std::uint32_t points = samples->size / 2;
    // The last record is the terminal one, no sample.
    for (std::size_t at = 0; at + 2 * SampleHeaderSize <= records.size(); at += SampleHeaderSize) {
        const unsigned char* record = records.data() + at;
        const std::uint16_t type = u16(record + SampleTypeAt);
        if (type & RomSample) continue;  // never played from the file
        const std::uint32_t limit = (type & VorbisSample) ? samples->size : points;
        const std::uint32_t start = u32(record + SampleStartAt), end = u32(record + SampleEndAt);
        if (end > limit || end < ShortestSample || start > end - ShortestSample)
            return SoundFontFault::SampleOutsideData;
    }
    return SoundFontFault::None;
}

}  // namespace zelbrin::midi
