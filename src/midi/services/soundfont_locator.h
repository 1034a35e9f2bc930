// Finds the General MIDI SoundFont the built-in synthesizer plays: the files Debian's
// SoundFont packages install, in the folders the XDG base directories name. It only
// looks; loading is the synthesizer's.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace zelbrin::midi {

// The sounds/sf2 and soundfonts folders under $XDG_DATA_HOME (or ~/.local/share) and
// under each folder of $XDG_DATA_DIRS (or /usr/local/share:/usr/share), in that order.
std::vector<std::filesystem::path> defaultSoundFontDirs();

// The first file, by name in this order and then by folder in the given order, that
// exists and holds a SoundFont: default-GM.sf2 (the system's chosen default),
// FluidR3_GM.sf2 (fluid-soundfont-gm), TimGM6mb.sf2 (timgm6mb-soundfont). Empty when
// none of the folders holds one.
std::optional<std::filesystem::path> findGeneralMidiSoundFont(const std::vector<std::filesystem::path>& dirs);

}  // namespace zelbrin::midi
