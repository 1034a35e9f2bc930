// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth_engine/soundfont_view.h"

#include <algorithm>
#include <cstring>

namespace zelbrin::midi {

SoundFontView::SoundFontView(std::filesystem::path file, std::uint64_t presetDataAt,
                             std::vector<unsigned char> presetData)
    : file_(std::move(file)), presetDataAt_(presetDataAt), presetData_(std::move(presetData)) {}

bool SoundFontView::read(std::FILE* file, std::uint64_t offset, void* buffer, std::uint64_t count) const {
    // Subtracting avoids the wrap that offset + count could have, and the first test keeps size()
    // - offset from going below zero.
    if (offset > size() || count > size() - offset) return false;
    auto* out = static_cast<unsigned char*>(buffer);
    // The RIFF header's size field, for the view's own size.
    unsigned char header[8] = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    // The RIFF size leaves out the 8 bytes of tag and size field; it is recomputed since the new
    // preset data may differ in length from the file's.
    const std::uint64_t riffSize = size() - 8;
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<unsigned char>(riffSize >> (8 * i));
    while (count > 0) {
        std::uint64_t n = 0;
        if (offset < sizeof header) {
            n = std::min<std::uint64_t>(count, sizeof header - offset);
            std::memcpy(out, header + offset, n);
        } else if (offset < presetDataAt_) {
            // Stops at the boundary: with presetDataAt_ 100, 50 bytes from 90 take 10 here and 40
            // from presetData_ on the next pass.
            n = std::min(count, presetDataAt_ - offset);
            if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 || std::fread(out, 1, n, file) != n)
                return false;
        } else {
            n = count;
            std::memcpy(out, presetData_.data() + (offset - presetDataAt_), n);
        }
        out += n;
        offset += n;
        count -= n;
    }
    return true;
}

}  // namespace zelbrin::midi
