// SPDX-License-Identifier: GPL-3.0-or-later
// Result codes of the MIDI services. 1..11 keep the meaning of the Windows multimedia
// codes (MMSYSERR_*), so the Windows services and ours agree where a cause is shared;
// the codes from 64 up are causes that only the system services have. (The Windows
// names themselves are macros in <mmsystem.h>, hence names of our own.)
#pragma once

#include "midi/services/midi_services.h"

namespace zelbrin::midi::result {

inline constexpr MidiResult NoError = 0;
inline constexpr MidiResult Error = 1;        // unspecified failure
inline constexpr MidiResult BadDeviceId = 2;  // no device with that id
inline constexpr MidiResult NotEnabled = 3;
inline constexpr MidiResult Allocated = 4;      // device busy
inline constexpr MidiResult InvalidHandle = 5;  // nothing open under that handle
inline constexpr MidiResult NoDriver = 6;
inline constexpr MidiResult NoMemory = 7;
inline constexpr MidiResult NotSupported = 8;
inline constexpr MidiResult BadErrorNumber = 9;
inline constexpr MidiResult InvalidFlag = 10;
inline constexpr MidiResult InvalidParam = 11;

inline constexpr MidiResult DeviceGone = 64;           // the port vanished since the list was read
inline constexpr MidiResult NoAudio = 65;              // the synthesizer found no audio output
inline constexpr MidiResult NoSoundFont = 66;          // no General MIDI SoundFont is installed
inline constexpr MidiResult ServerGone = 67;           // the MIDI server of an open port has died
inline constexpr MidiResult PeerGone = 68;             // the program behind an open JACK port has closed it
inline constexpr MidiResult SoundFontDamaged = 69;     // every SoundFont found failed to load
inline constexpr MidiResult ServerNotResponding = 70;  // the JACK server does not answer (stalled)
inline constexpr MidiResult NoSynthesizer = 71;        // the synthesizer's engine library is missing

}  // namespace zelbrin::midi::result
