// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/system_midi_input.h"

#include <rtmidi/RtMidi.h>

#include <utility>
#include <vector>

#include "backends/system/jack/jack_midi_client.h"
#include "backends/system/ports/port_watch.h"
#include "backends/system/ports/rtmidi_client.h"
#include "backends/system/ports/rtmidi_ports.h"
#include "midi/input_bytes.h"

namespace zelbrin::midi {

namespace {
const char* const PortName = "in";
}  // namespace

struct SystemMidiInput::AlsaPort {
    std::shared_ptr<InputListenerSlot> listener;  // what the callback reaches; outlives in
    std::unique_ptr<RtMidiErrorRecord> errors = std::make_unique<RtMidiErrorRecord>();
    std::unique_ptr<RtMidiIn> in;
};

namespace {

// On RtMidi's ALSA input thread, with the bytes RtMidi made of one sequencer event: one
// channel message, or several (a 14-bit controller comes as two, an RPN as four), or a
// system message; a SysEx that RtMidi took in parts would come joined to the event after
// it. Read as a MIDI stream, each whole channel message among them is told on its own.
void onRtMidiMessage(double, std::vector<unsigned char>* message, void* data) {
    if (message == nullptr) return;
    auto& listener = *static_cast<InputListenerSlot*>(data);
    forEachChannelMessage(message->data(), message->size(),
                          [&listener](const InputEvent& event) { listener(event); });
}

// The ALSA input, its port named "in", telling listener; null when RtMidi refuses.
std::unique_ptr<SystemMidiInput::AlsaPort> openAlsaPort(const std::string& clientName,
                                                        const std::shared_ptr<InputListenerSlot>& listener) {
    auto port = std::make_unique<SystemMidiInput::AlsaPort>();
    port->listener = listener;
    try {
        port->in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName);
    } catch (const RtMidiError&) {
        return nullptr;
    }
    recordErrorsIn(*port->in, port->errors.get());
    port->in->setCallback(&onRtMidiMessage, listener.get());
    port->in->ignoreTypes(true, true, true);
    port->in->openVirtualPort(PortName);
    if (port->errors->failed) return nullptr;
    return port;
}

}  // namespace

SystemMidiInput::SystemMidiInput(RtMidiPorts& ports, PortWatch& watch, JackMidi& jack,
                                 std::shared_ptr<InputListenerSlot> listener)
    : ports_(ports), watch_(watch), jack_(jack), listener_(std::move(listener)) {
    watch_.setConnectionChanged(
        [this](PortSystem system, const std::string& one, const std::string& other, bool connected) {
            if (system == PortSystem::Jack) return jack_.connectionChanged(one, other, connected);
            if (connected) return;
            const std::string mine = alsaPortName();
            if (mine.empty() || (one != mine && other != mine)) return;
            InputEvent gone;
            gone.kind = InputEvent::Kind::SourceGone;
            (*listener_)(gone);
        });
}

SystemMidiInput::~SystemMidiInput() {
    shutdown();
}

void SystemMidiInput::setInputListener(InputListener listener) {
    listener_->set(std::move(listener));
}

std::string SystemMidiInput::alsaPortName() const {
    std::lock_guard lock(nameMutex_);
    return alsaName_;
}

void SystemMidiInput::openMissing() {
    if (!alsaTried_ && ports_.uses(PortSystem::Alsa)) {
        alsaTried_ = true;
        if (alsaSequencerAvailable()) alsa_ = openAlsaPort(ports_.clientName(), listener_);
        if (alsa_ != nullptr) {
            std::lock_guard lock(nameMutex_);
            alsaName_ = ports_.clientName() + ":" + PortName;
        }
    }
    jack_.openMissing();
}

void SystemMidiInput::shutdown() {
    // Once set, the watch's callback is neither running nor called again.
    watch_.setConnectionChanged(nullptr);
    listener_->set(nullptr);
    alsa_.reset();
}

}  // namespace zelbrin::midi
