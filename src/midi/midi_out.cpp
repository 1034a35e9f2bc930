// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_out.h"

#include <algorithm>
#include <limits>
#include <string>

#include "midi/midi_bytes.h"
#include "midi/services/result_codes.h"
#include "midi/short_message_bytes.h"

namespace zelbrin::midi {

namespace {

// Device ids reach the services widened with their sign: -1 becomes the all-ones mapper id.
std::uint32_t widenDeviceId(std::int32_t deviceId) {
    return static_cast<std::uint32_t>(deviceId);
}

}  // namespace

MIDI_OUT::MIDI_OUT(MidiServices& services, ErrorPresenter& presenter)
    : services_(services), presenter_(presenter) {}

bool MIDI_OUT::reportFailure(MidiResult result) {
    // The whole code is tested, so a code whose low 16 bits are 0 is not taken for success.
    if (result == 0) return false;
    ShowMidiError(static_cast<std::int16_t>(result));
    return true;
}

bool MIDI_OUT::OpenMidiOut(DeviceId deviceId) {
    return open(deviceId, true);
}

bool MIDI_OUT::OpenMidiOutQuietly(DeviceId deviceId) {
    return open(deviceId, false);
}

bool MIDI_OUT::open(DeviceId deviceId, bool showFailure) {
    CloseMidiOut();
    if (shutDown_) return false;
    MidiOutHandle handle = 0;
    const MidiResult result = services_.open(&handle, widenDeviceId(deviceId));
    // A failed open never leaves a handle behind, whatever the services wrote.
    hMidiOut_ = (result == 0) ? handle : 0;
    inputFailureShown_ = false;
    if (showFailure) reportFailure(result);
    return hMidiOut_ != 0;
}

void MIDI_OUT::CloseMidiOut() {
    if (hMidiOut_ == 0) return;
    const bool gone = lastSendFailed_;
    if (!gone) silenceSoundingNotes();
    const MidiOutHandle handle = hMidiOut_;
    // Dropped before the box shows, so nothing run during the box can use a dead handle.
    hMidiOut_ = 0;
    sounding_ = {};
    sustained_.reset();
    lastSendFailed_ = false;
    const MidiResult closed = services_.close(handle);
    if (!gone) reportFailure(closed);
}

void MIDI_OUT::CloseGoneMidiOut() {
    if (hMidiOut_ == 0) return;
    const bool told = lastSendFailed_;
    const MidiOutHandle handle = hMidiOut_;
    hMidiOut_ = 0;
    sounding_ = {};
    sustained_.reset();
    lastSendFailed_ = false;
    if (pacedRun_) pacedRunFailed_ = true;
    // The box below tells why the input's messages go nowhere until a device is chosen.
    inputFailureShown_ = true;
    services_.close(handle);
    if (!told && !shutDown_) ShowMidiError(static_cast<std::int16_t>(result::DeviceGone));
}

void MIDI_OUT::ShutDown() {
    CloseMidiOut();
    shutDown_ = true;
}

void MIDI_OUT::BeginPacedRun() {
    pacedRun_ = true;
    pacedRunFailed_ = false;
}

void MIDI_OUT::EndPacedRun() {
    pacedRun_ = false;
    pacedRunFailed_ = false;
}

bool MIDI_OUT::isSounding(int channel, int note) const {
    return sounding_.at(static_cast<std::size_t>(channel)).test(static_cast<std::size_t>(note));
}

void MIDI_OUT::silenceSoundingNotes() {
    for (std::uint32_t channel = 0; channel < sounding_.size(); ++channel) {
        for (std::uint32_t note = 0; note < 128; ++note) {
            if (!sounding_[channel].test(note)) continue;
            // The device is being let go: a refusal here only means it has gone, which
            // its close will tell if it matters, so no box and no further note-offs.
            if (services_.shortMsg(hMidiOut_, (status::NoteOn | channel) | note << 8) != 0) return;
        }
    }
    for (std::uint32_t channel = 0; channel < sustained_.size(); ++channel) {
        if (!sustained_.test(channel)) continue;
        if (services_.shortMsg(hMidiOut_, (status::ControlChange | channel) | controller::Sustain << 8) != 0)
            return;
    }
}

void MIDI_OUT::recordSent(std::uint32_t word) {
    const std::uint32_t kind = word & status::KindMask;
    const std::uint32_t channel = word & status::ChannelMask;
    const std::uint32_t data1 = (word >> 8) & 0x7F;
    const std::uint32_t data2 = (word >> 16) & 0x7F;
    if ((word & 0xFF) >= status::System) return;
    if (kind == status::NoteOn && data2 != 0) {
        sounding_[channel].set(data1);
    } else if (kind == status::NoteOn || kind == status::NoteOff) {
        sounding_[channel].reset(data1);
    } else if (kind == status::ControlChange &&
               (data1 == controller::AllSoundOff || data1 == controller::AllNotesOff)) {
        sounding_[channel].reset();
    } else if (kind == status::ControlChange && data1 == controller::Sustain) {
        sustained_.set(channel, data2 >= 64);
    } else if (kind == status::ControlChange && data1 == controller::ResetAllControllers) {
        sustained_.reset(channel);
    }
}

void MIDI_OUT::SendShortMsg(std::int16_t status, std::int16_t data1, std::int16_t data2) {
    if (shutDown_ || PacedRunFailed()) return;
    const std::optional<std::int32_t> word = PackShortMsg(data2, data1, status);
    if (!word) {
        presenter_.present("MIDI message not sent: status " + std::to_string(status) + ", data " +
                           std::to_string(data1) + ", " + std::to_string(data2) +
                           " do not fit a MIDI short message.");
        return;
    }
    send(static_cast<std::uint32_t>(*word), false);
}

void MIDI_OUT::SendInputMsg(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (shutDown_ || PacedRunFailed()) return;
    send(std::uint32_t{status} | std::uint32_t{data1} << 8 | std::uint32_t{data2} << 16, true);
}

void MIDI_OUT::send(std::uint32_t message, bool fromInput) {
    const MidiResult sent = services_.shortMsg(hMidiOut_, message);
    if (sent == 0) {
        lastSendFailed_ = false;
        recordSent(message);
        inputFailureShown_ = false;
        return;
    }
    // A word that is no MIDI message, refused as such, never reached the device: it
    // tells nothing of it, so the device keeps what it was (its note-offs owed at the
    // close, the input's box state).
    const bool unseen = sent == result::InvalidParam && !decodeShortMessage(message);
    if (unseen && fromInput) return;
    if (!unseen) lastSendFailed_ = true;
    // Marked before the box: what runs while it shows already finds the run ended, and
    // the input's next messages find their failure shown.
    if (pacedRun_) pacedRunFailed_ = true;
    if (fromInput && inputFailureShown_) return;
    if (fromInput) inputFailureShown_ = true;
    reportFailure(sent);
}

std::optional<std::int32_t> MIDI_OUT::PackShortMsg(std::int16_t data2, std::int16_t data1,
                                                   std::int16_t status) {
    // The middle part must fit 16 signed bits, so data1 can never spill into data2's byte.
    if (data1 < -128 || data1 > 127) return std::nullopt;
    const std::int64_t word = std::int64_t{data2} * 0x10000 + std::int64_t{data1} * 0x100 + status;
    if (word < std::numeric_limits<std::int32_t>::min() || word > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(word);
}

void MIDI_OUT::ShowMidiError(std::int16_t code) {
    std::string buffer(MaxErrorText, ' ');
    services_.getErrorText(static_cast<MidiResult>(static_cast<std::int32_t>(code)), buffer.data(),
                           MaxErrorText);
    buffer.erase(std::find(buffer.begin(), buffer.end(), '\0'), buffer.end());
    presenter_.present(buffer);
}

void MIDI_OUT::FillDeviceList(DeviceListControl& list) {
    list.Clear();
    MidiOutCaps caps;
    if (services_.getDevCaps(MidiMapperId, &caps, sizeof caps) == 0) {
        list.AddItem(caps.productName());
        list.SetItemData(list.NewIndex(), MidiMapper);
    }
    const auto count = static_cast<std::int16_t>(services_.getNumDevs());
    for (std::int16_t port = 0; port < count; ++port) {
        if (services_.getDevCaps(widenDeviceId(port), &caps, sizeof caps) != 0) continue;
        list.AddItem(caps.productName());
        list.SetItemData(list.NewIndex(), port);
    }
}

}  // namespace zelbrin::midi
