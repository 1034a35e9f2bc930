// SPDX-License-Identifier: GPL-3.0-or-later
// One RtMidi output client of the ALSA sequencer with the record its error callback
// writes, as the port list and the open ALSA ports use it. RtMidi serves the ALSA
// sequencer alone: the program's JACK ports are its own client's (see JackMidiClient).
// RtMidi itself is known only to the .cpp files.
#pragma once

#include <memory>
#include <string>

class RtMidi;
class RtMidiOut;

namespace zelbrin::midi {

// What RtMidi reported through its error callback.
struct RtMidiErrorRecord {
    bool failed = false;
    std::string text;
};

// An ALSA client and what its error callback writes; destroying it closes it at once.
struct RtMidiClient {
    RtMidiClient();
    ~RtMidiClient();
    RtMidiClient(const RtMidiClient&) = delete;
    RtMidiClient& operator=(const RtMidiClient&) = delete;

    std::unique_ptr<RtMidiErrorRecord> errors = std::make_unique<RtMidiErrorRecord>();  // outlives out
    std::unique_ptr<RtMidiOut> out;
};

// Points midi's error callback at errors, which must outlive it.
void recordErrorsIn(RtMidi& midi, RtMidiErrorRecord* errors);

// An ALSA sequencer client whose errors go to errors, null when RtMidi refuses to make
// one. Callers check that the sequencer is there first, since RtMidi prints (and may
// throw) before a callback can be set.
std::unique_ptr<RtMidiOut> makeAlsaRtMidiOut(const std::string& clientName, RtMidiErrorRecord* errors);

}  // namespace zelbrin::midi
