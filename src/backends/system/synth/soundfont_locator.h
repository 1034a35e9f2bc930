// SPDX-License-Identifier: GPL-3.0-or-later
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

// A regular file found under one of the names below: whether it starts as a SoundFont
// does (a RIFF chunk of form "sfbk"). One that does not is no SoundFont at all (cut off
// within its first bytes, or overwritten), but it is still the system's SoundFont
// damaged, not a SoundFont missing.
struct SoundFontCandidate {
    std::filesystem::path file;
    bool startsAsSoundFont = false;
    bool operator==(const SoundFontCandidate&) const = default;
};

// Every regular file under those names, in the order of findGeneralMidiSoundFonts, those
// that are no SoundFont included where they are reached.
std::vector<SoundFontCandidate> findGeneralMidiSoundFontCandidates(
    const std::vector<std::filesystem::path>& dirs);

// The files, by name in this order and then by folder in the given order, that exist
// and start as a SoundFont does: default-GM.sf2 (the system's chosen default),
// FluidR3_GM.sf2 (fluid-soundfont-gm), TimGM6mb.sf2 (timgm6mb-soundfont). A file
// reached again through a link is listed once, where it is first reached. Such a file
// may still fail to load (a truncated download, a damaged body), so the synthesizer
// tries them in turn. Empty when none of the folders holds one.
std::vector<std::filesystem::path> findGeneralMidiSoundFonts(const std::vector<std::filesystem::path>& dirs);

// The first of findGeneralMidiSoundFonts, or empty.
std::optional<std::filesystem::path> findGeneralMidiSoundFont(const std::vector<std::filesystem::path>& dirs);

}  // namespace zelbrin::midi
