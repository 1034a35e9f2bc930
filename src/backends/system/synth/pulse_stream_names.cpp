// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth/pulse_stream_names.h"

#include <cstdlib>

#include "zelbrin/app_id.h"
#include "zelbrin/version.h"

namespace zelbrin::midi {

namespace {

// PULSE_PROP_key sets a property the client has not set itself; PULSE_PROP_OVERRIDE_key
// one it has (libpulse's pa_init_proplist).
void setUnlessSet(const std::string& key, const std::string& value, bool override) {
    const std::string plain = "PULSE_PROP_" + key;
    const std::string overriding = "PULSE_PROP_OVERRIDE_" + key;
    if (std::getenv(plain.c_str()) != nullptr || std::getenv(overriding.c_str()) != nullptr) return;
    setenv((override ? overriding : plain).c_str(), value.c_str(), 0);
}

}  // namespace

void namePulseStreams(const std::string& streamName) {
    setUnlessSet("application.name", AppTitle, true);
    setUnlessSet("application.id", AppId, false);
    setUnlessSet("application.icon_name", AppId, false);
    setUnlessSet("media.role", "music", false);
    setUnlessSet("node.name", streamName, false);
}

}  // namespace zelbrin::midi
