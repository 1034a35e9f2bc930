#include "midi/services/midi_services.h"

#include <algorithm>
#include <cstring>

namespace zelbrin::midi {

std::string MidiOutCaps::productName() const {
    const char* end = std::find(szPname, szPname + ProductNameSize, '\0');
    return std::string(szPname, end);
}

void MidiOutCaps::setProductName(const std::string& name) {
    std::memset(szPname, 0, ProductNameSize);
    std::memcpy(szPname, name.data(), std::min(name.size(), ProductNameSize));
}

}  // namespace zelbrin::midi
