// One RtMidi output client with the record its error callback writes, as the port list
// and the open ports use it, and what every RtMidi client of ours (outputs and the input)
// does alike. RtMidi itself is known only to the .cpp files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "midi/services/port_entry.h"

class RtMidi;
class RtMidiOut;

namespace zelbrin::midi {

class JackMonitor;

// What RtMidi reported through its error callback.
struct RtMidiErrorRecord {
    bool failed = false;
    std::string text;
};

// Destroying it closes it, which for JACK waits on the server: callers off the thread
// that must not block destroy it through a bounded call.
struct RtMidiClient {
    explicit RtMidiClient(std::shared_ptr<JackMonitor> server);
    ~RtMidiClient();
    RtMidiClient(const RtMidiClient&) = delete;
    RtMidiClient& operator=(const RtMidiClient&) = delete;

    std::shared_ptr<JackMonitor> monitor;  // JACK clients: their server
    std::uint64_t lossesAtOpen = 0;        // JACK clients: see JackClientLosses
    std::unique_ptr<RtMidiErrorRecord> errors = std::make_unique<RtMidiErrorRecord>();  // outlives out
    std::unique_ptr<RtMidiOut> out;
};

// Points midi's error callback at errors, which must outlive it.
void recordErrorsIn(RtMidi& midi, RtMidiErrorRecord* errors);

// Readies RtMidi's JACK client midi, opened at lossesAtOpen (see JackClientLosses), for
// its destruction. True when it may be destroyed; false when a client of this process has
// lost its server since its open, when it must be left unclosed with what its callbacks
// use. Waits on the server, half a second at most.
bool readyJackClientForClose(RtMidi& midi, const JackMonitor& monitor, std::uint64_t lossesAtOpen);

// A client of system whose errors go to errors, null when RtMidi refuses to make one.
// Callers check that the system is there first, since RtMidi prints (and may throw)
// before a callback can be set.
std::unique_ptr<RtMidiOut> makeRtMidiOut(PortSystem system, const std::string& clientName,
                                         RtMidiErrorRecord* errors);

}  // namespace zelbrin::midi
