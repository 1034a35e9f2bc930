// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth/soundfont_locator.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace zelbrin::midi {

namespace {

// Turns the XDG environment variables into a list of folders, then looks in them for a few fixed
// file names and narrows the hits in steps: candidates flagged by their first bytes, then the
// files whose flag is set, then the first of those. Each search builds on the one before, so order
// and duplicates are settled once, in findGeneralMidiSoundFontCandidates. The environment is read
// only in defaultSoundFontDirs; the searches take their folders as an argument.
std::vector<std::filesystem::path> splitPathList(std::string_view list) {
    std::vector<std::filesystem::path> paths;
    while (!list.empty()) {
        const auto colon = list.find(':');
        const std::string_view item = list.substr(0, colon);
        // Relative entries are invalid in the XDG lists and are ignored.
        if (!item.empty() && item.front() == '/') paths.emplace_back(item);
        // The last item has no colon after it, so substr took all that was left. For "/a::b:/c"
        // the result is /a and /c.
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return paths;
}

// Whether the file starts as a SoundFont does: a RIFF chunk of form "sfbk". Read here
// rather than by FluidSynth, which loads only once the synthesizer is set up.
bool startsAsSoundFont(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char header[12] = {};
    // A file shorter than 12 bytes fails here and so counts as no SoundFont. Bytes 4 to 7, the
    // RIFF size, are read but not compared.
    if (!in.read(header, sizeof header)) return false;
    return std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "sfbk", 4) == 0;
}

}  // namespace

std::vector<std::filesystem::path> defaultSoundFontDirs() {
    std::vector<std::filesystem::path> dataDirs;
    // A relative XDG_DATA_HOME is treated as unset and falls through to HOME.
    if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && home[0] == '/') {
        dataDirs.emplace_back(home);
    } else if (const char* user = std::getenv("HOME"); user != nullptr && user[0] != '\0') {
        dataDirs.push_back(std::filesystem::path(user) / ".local/share");
    }
    const char* system = std::getenv("XDG_DATA_DIRS");
    std::vector<std::filesystem::path> systemDirs =
        splitPathList(system != nullptr && system[0] != '\0' ? system : "/usr/local/share:/usr/share");
    dataDirs.insert(dataDirs.end(), systemDirs.begin(), systemDirs.end());

    std::vector<std::filesystem::path> dirs;
    for (const auto& dir : dataDirs) {
        dirs.push_back(dir / "sounds/sf2");
        dirs.push_back(dir / "soundfonts");
    }
    return dirs;
}

std::vector<SoundFontCandidate> findGeneralMidiSoundFontCandidates(
    const std::vector<std::filesystem::path>& dirs) {
    static constexpr std::array<std::string_view, 3> names = {"default-GM.sf2", "FluidR3_GM.sf2",
                                                              "TimGM6mb.sf2"};
    std::vector<SoundFontCandidate> found;
    std::set<std::filesystem::path> reached;  // by their real paths
    // Names are the outer loop, so a name's rank outweighs its folder's: default-GM.sf2 in the
    // last folder still comes before TimGM6mb.sf2 in the first.
    for (const std::string_view name : names) {
        for (const auto& dir : dirs) {
            const std::filesystem::path candidate = dir / name;
            std::error_code error;
            // A dangling alternative is nothing found.
            if (!std::filesystem::is_regular_file(candidate, error)) continue;
            const std::filesystem::path real = std::filesystem::canonical(candidate, error);
            // If default-GM.sf2 links to FluidR3_GM.sf2, both have one real path and only the
            // first name is listed. When the real path cannot be resolved, the path as found is
            // the key.
            if (!reached.insert(error ? candidate : real).second) continue;
            found.push_back({candidate, startsAsSoundFont(candidate)});
        }
    }
    return found;
}

std::vector<std::filesystem::path> findGeneralMidiSoundFonts(const std::vector<std::filesystem::path>& dirs) {
    std::vector<std::filesystem::path> found;
    for (SoundFontCandidate& candidate : findGeneralMidiSoundFontCandidates(dirs)) {
        // A file that is no SoundFont at all is passed over.
        if (candidate.startsAsSoundFont) found.push_back(std::move(candidate.file));
    }
    return found;
}

std::optional<std::filesystem::path> findGeneralMidiSoundFont(
    const std::vector<std::filesystem::path>& dirs) {
    std::vector<std::filesystem::path> found = findGeneralMidiSoundFonts(dirs);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

}  // namespace zelbrin::midi
