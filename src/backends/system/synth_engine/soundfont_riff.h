// SPDX-License-Identifier: GPL-3.0-or-later
// The RIFF frame of a SoundFont file as the synthesizer's check (synth/soundfont_check)
// and its engine's preset reader both walk it: little-endian fields, the "sfbk" form and
// its top-level chunks. Header-only and without FluidSynth, so both sides of the engine
// module's boundary use it. It reads; it keeps nothing open.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace zelbrin::midi::riff {

inline std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Where the "sfbk" form that file (open in `in`) holds ends, bounded by the file's size;
// nothing when the file is no SoundFont's RIFF form or cannot be read.
inline std::optional<std::uint64_t> soundFontFormEnd(std::ifstream& in, const std::filesystem::path& file) {
    std::error_code error;
    const std::uint64_t fileSize = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    unsigned char header[12];
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "sfbk", 4) != 0) return std::nullopt;
    return std::min<std::uint64_t>(8 + std::uint64_t{u32(header + 4)}, fileSize);
}

// A top-level chunk of the form: where its header starts, its size as that header gives
// it, and its id and (for a LIST) its list type.
struct TopChunk {
    std::uint64_t at = 0;
    std::uint32_t size = 0;
    unsigned char header[12] = {};

    bool isList(const char* type) const {
        return std::memcmp(header, "LIST", 4) == 0 && std::memcmp(header + 8, type, 4) == 0;
    }
};

// Calls visit(chunk) for each top-level chunk of the form ending at formEnd, in file
// order, for as long as visit returns true. False when a chunk's header cannot be read.
template <typename Visit>
bool forEachTopChunk(std::ifstream& in, std::uint64_t formEnd, Visit visit) {
    for (std::uint64_t at = 12; at + 12 <= formEnd;) {
        TopChunk chunk;
        chunk.at = at;
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(chunk.header), sizeof chunk.header)) return false;
        chunk.size = u32(chunk.header + 4);
        if (!visit(static_cast<const TopChunk&>(chunk))) return true;
        at += 8 + std::uint64_t{chunk.size} + (chunk.size & 1);
    }
    return true;
}

}  // namespace zelbrin::midi::riff
