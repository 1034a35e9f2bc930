// SPDX-License-Identifier: GPL-3.0-or-later
// A port of another program as the system services list it: the system it lives in
// and the name RtMidi reports for it.
#pragma once

#include <string>

namespace zelbrin::midi {

enum class PortSystem { Alsa, Jack };

struct PortEntry {
    PortSystem system = PortSystem::Alsa;
    std::string name;  // as RtMidi reports it: "client:port 128:0" (ALSA), "client:port" (JACK)
    bool operator==(const PortEntry&) const = default;
};

}  // namespace zelbrin::midi
