// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/jack/pipewire_note.h"

#include <jack/jack.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace zelbrin::midi {

namespace {

// Looks for PipeWire's socket file along the path its environment variables give, and turns a find
// into a hint for the user. An unset variable and an empty one both read as an empty string here,
// so either falls through to the next default.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool pipeWireSocketThere() {
    std::string remote = environment("PIPEWIRE_REMOTE");
    if (remote.empty()) remote = "pipewire-0";
    std::string path = remote;
    // A relative name needs a folder: "pipewire-0" with XDG_RUNTIME_DIR at /run/user/1000 gives
    // /run/user/1000/pipewire-0. remote is never empty here, as front() requires.
    if (remote.front() != '/') {
        std::string folder = environment("PIPEWIRE_RUNTIME_DIR");
        if (folder.empty()) folder = environment("XDG_RUNTIME_DIR");
        if (folder.empty()) return false;
        path = folder + "/" + remote;
    }
    struct stat found {};
    return ::stat(path.c_str(), &found) == 0 && S_ISSOCK(found.st_mode);
}

}  // namespace

std::string pipeWirePortsNote() {
    // PipeWire's libjack names itself in its version ("3.0.0.0 (using PipeWire 0.3.65)").
    if (std::string_view(jack_get_version_string()).find("PipeWire") != std::string_view::npos) return {};
    if (!pipeWireSocketThere()) return {};
    return "PipeWire runs, but Zelbrin uses JACK's own library, which lists none of PipeWire's ports; "
           "start it as \"pw-jack zelbrin\" to list them";
}

}  // namespace zelbrin::midi
