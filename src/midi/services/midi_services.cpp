#include "midi/services/midi_services.h"

#include <algorithm>
#include <cstring>

namespace zelbrin::midi {

std::string MidiOutCaps::productName() const {
    const char* end = std::find(szPname, szPname + ProductNameSize, '\0');
    return std::string(szPname, end);
}

void MidiOutCaps::setProductName(const std::string& name) {
    std::size_t length = std::min(name.size(), ProductNameSize);
    // Names are UTF-8 here: a cut inside a character drops the whole character, so the
    // list never shows half of one.
    if (length < name.size()) {
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    }
    std::memset(szPname, 0, ProductNameSize);
    std::memcpy(szPname, name.data(), length);
}

}  // namespace zelbrin::midi
