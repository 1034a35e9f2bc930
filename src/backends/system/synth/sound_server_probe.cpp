// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth/sound_server_probe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zelbrin::midi {

// Works out from the environment alone which Unix socket a local sound server would use, then
// tries a plain connect to it and closes it again. A variable that is set but empty counts as
// unset. The path is only built here, not checked, so a missing socket shows up later as a failed
// connect.
std::optional<std::filesystem::path> defaultPulseSocket() {
    if (const char* named = std::getenv("PULSE_SERVER"); named != nullptr && named[0] != '\0')
        return std::nullopt;
    if (const char* runtime = std::getenv("PULSE_RUNTIME_PATH"); runtime != nullptr && runtime[0] != '\0')
        return std::filesystem::path(runtime) / "native";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0')
        return std::filesystem::path(runtime) / "pulse/native";
    return std::nullopt;
}

bool pulseServerListening() {
    const std::optional<std::filesystem::path> socketPath = defaultPulseSocket();
    if (!socketPath) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath->string();
    // The path must fit together with its terminating zero, which the copy below includes; a
    // longer one counts as not listening rather than being cut short.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool listening = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return listening;
}

}  // namespace zelbrin::midi
