#include "midi/services/rtmidi_client.h"

#include <rtmidi/RtMidi.h>

#include <chrono>
#include <utility>

#include "midi/services/jack_client_losses.h"
#include "midi/services/jack_monitor.h"

namespace zelbrin::midi {

using namespace std::chrono_literals;

namespace {

void recordError(RtMidiError::Type type, const std::string& text, void* data) {
    if (type == RtMidiError::DEBUG_WARNING) return;
    auto* record = static_cast<RtMidiErrorRecord*>(data);
    record->failed = true;
    record->text = text;
}

RtMidi::Api apiOf(PortSystem system) {
    return system == PortSystem::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

}  // namespace

void recordErrorsIn(RtMidi& midi, RtMidiErrorRecord* errors) {
    midi.setErrorCallback(&recordError, errors);
}

bool readyJackClientForClose(RtMidi& midi, const JackMonitor& monitor, std::uint64_t lossesAtOpen) {
    // RtMidi's JACK client must not be closed once a client of this process lost its
    // server: libjack frees them all at the next open (see JackClientLosses).
    const auto lost = [lossesAtOpen] { return JackClientLosses::losses() != lossesAtOpen; };
    if (lost()) return false;
    // RtMidi's JACK client frees its message buffer before it closes the client, while
    // a process callback under way may still read it (a crash). With the port closed
    // first, a callback returns at once; two cycles later none is under way. A server
    // that stalls runs no callback, and one under way then has long ended at the bound.
    midi.closePort();
    monitor.waitForFrames(monitor.cycleStartFrame(), 2 * monitor.bufferSize(), 500ms);
    return !lost();
}

std::unique_ptr<RtMidiOut> makeRtMidiOut(PortSystem system, const std::string& clientName,
                                         RtMidiErrorRecord* errors) {
    try {
        auto out = std::make_unique<RtMidiOut>(apiOf(system), clientName);
        recordErrorsIn(*out, errors);
        return out;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

RtMidiClient::RtMidiClient(std::shared_ptr<JackMonitor> server) : monitor(std::move(server)) {}

RtMidiClient::~RtMidiClient() {
    if (out == nullptr || monitor == nullptr) return;  // ALSA: out's destructor closes it at once
    if (readyJackClientForClose(*out, *monitor, lossesAtOpen)) {
        out.reset();
        return;
    }
    // Dropped unclosed, with the error record its callback may use.
    static_cast<void>(out.release());
    static_cast<void>(errors.release());
}

}  // namespace zelbrin::midi
