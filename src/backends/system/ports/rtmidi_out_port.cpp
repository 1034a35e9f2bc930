// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/ports/rtmidi_out_port.h"

#include <rtmidi/RtMidi.h>

#include <utility>

#include "backends/system/ports/rtmidi_client.h"
#include "backends/system/ports/rtmidi_ports.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {

// Connects to one ALSA port by name and sends to it through an RtMidi client of its own. open
// fills client_ only once the connection stands, so a null client_ means closed to send and to a
// later open. RtMidi's refusals come back through the client's error record.
RtMidiOutPort::RtMidiOutPort(RtMidiPorts& ports, PortEntry entry) : ports_(ports), entry_(std::move(entry)) {}

RtMidiOutPort::~RtMidiOutPort() = default;

MidiResult RtMidiOutPort::open() {
    if (client_ != nullptr) return result::NoError;
    if (!ports_.uses(PortSystem::Alsa) || !alsaSequencerAvailable()) return result::DeviceGone;
    auto client = std::make_unique<RtMidiClient>();
    client->out = makeAlsaRtMidiOut(ports_.clientName(), client->errors.get());
    if (client->out == nullptr) return result::DeviceGone;
    const unsigned int count = client->out->getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
        // Port numbers shift as ports come and go, so the name decides; of two equal names the
        // first is taken.
        if (client->out->getPortName(i) != entry_.name) continue;
        client->errors->failed = false;
        client->out->openPort(i, "out");
        // The local client is destroyed on this return, so client_ stays null and open can be
        // tried again.
        if (client->errors->failed || !client->out->isPortOpen()) return result::Allocated;
        client_ = std::move(client);
        return result::NoError;
    }
    return result::DeviceGone;
}

void RtMidiOutPort::close(SteadyClock::time_point) {
    client_.reset();
}

MidiResult RtMidiOutPort::send(const ShortMessageBytes& message) {
    if (client_ == nullptr) return result::Error;
    // An earlier failure left set would make this message return Error too.
    client_->errors->failed = false;
    client_->out->sendMessage(message.bytes.data(), message.size);
    return client_->errors->failed ? result::Error : result::NoError;
}

}  // namespace zelbrin::midi
