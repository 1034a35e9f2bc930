// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/services/midi_services.h"

#include <algorithm>
#include <cstring>

namespace zelbrin::midi {

// Steps back over UTF-8 continuation bytes (10xxxxxx) to a character's first byte: for 61 C3 A9
// and a limit of 2, A9 is one, so the cut falls before C3 and gives 1.
std::size_t utf8CutLength(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t length = limit;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return length;
}

std::string MidiOutCaps::productName() const {
    const char* end = std::find(szPname, szPname + ProductNameSize, '\0');
    return std::string(szPname, end);
}

void MidiOutCaps::setProductName(const std::string& name) {
    // Names are UTF-8 here: the list never shows half of a character.
    const std::size_t length = utf8CutLength(name, ProductNameSize);
    // Clearing the whole field first leaves nothing of a longer earlier name.
    std::memset(szPname, 0, ProductNameSize);
    std::memcpy(szPname, name.data(), length);
}

}  // namespace zelbrin::midi
