// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/ports/rtmidi_client.h"

#include <rtmidi/RtMidi.h>

namespace zelbrin::midi {

namespace {

// Makes ALSA output clients whose RtMidi errors land in a record the caller reads after a call,
// rather than being thrown or printed.
void recordError(RtMidiError::Type type, const std::string& text, void* data) {
    if (type == RtMidiError::DEBUG_WARNING) return;
    auto* record = static_cast<RtMidiErrorRecord*>(data);
    // Nothing here clears the flag: callers reset it before the call they want to judge.
    record->failed = true;
    record->text = text;
}

}  // namespace

void recordErrorsIn(RtMidi& midi, RtMidiErrorRecord* errors) {
    midi.setErrorCallback(&recordError, errors);
}

std::unique_ptr<RtMidiOut> makeAlsaRtMidiOut(const std::string& clientName, RtMidiErrorRecord* errors) {
    try {
        auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName);
        recordErrorsIn(*out, errors);
        return out;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

// Defined here because destroying out needs RtMidiOut complete, and the header only declares it.
RtMidiClient::RtMidiClient() = default;
RtMidiClient::~RtMidiClient() = default;

}  // namespace zelbrin::midi
