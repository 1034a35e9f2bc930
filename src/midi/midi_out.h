// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI_OUT: owns the one open output device (hMidiOut), packs and sends short messages,
// shows every service failure in one message box, and fills the device list.
// It never reports a failure to its caller: after the box, the operation goes on as if
// the call had succeeded. It keeps the notes it has sounding on the open device and the
// channels whose sustain pedal it holds down there, so that closing the device leaves
// none of them on.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include "midi/device_list_control.h"
#include "midi/error_presenter.h"
#include "midi/midi_types.h"
#include "midi/services/midi_services.h"

namespace zelbrin::midi {

class MIDI_OUT {
public:
    MIDI_OUT(MidiServices& services, ErrorPresenter& presenter);
    MIDI_OUT(const MIDI_OUT&) = delete;
    MIDI_OUT& operator=(const MIDI_OUT&) = delete;

    // Closes the open device, then opens deviceId (-1: the mapper). A failure shows one
    // box and leaves no device open. Returns whether a device is open afterwards.
    bool OpenMidiOut(DeviceId deviceId);
    // OpenMidiOut without the box: a failed open leaves no device open and shows nothing.
    bool OpenMidiOutQuietly(DeviceId deviceId);

    // Closes the open device; does nothing at all when none is open. hMidiOut is 0
    // afterwards, also when the close failed. First each note sounding on the device
    // (a note-on sent to it and no note-off since) gets its note-off, 0x90 note 0. A
    // device that refused the last well-formed message sent to it has gone: it gets no
    // note-off, and a failing close of it shows no box. A word it never saw (no MIDI
    // message, refused as such by the services, or not packed) leaves it as it was.
    void CloseMidiOut();

    // The open device has left the system's device list: it is let go without note-offs,
    // which would reach nobody, and without a box for its close; then one box shows the
    // services' text for a gone device, unless a failed send to it has shown one
    // already. A paced run ends as at a failed send, and the input's messages sent to no
    // device show no box of their own. Nothing happens when none is open.
    void CloseGoneMidiOut();

    // The program's end: closes the device as CloseMidiOut does, then drops every later
    // open and send unsent and unshown, since nothing may sound or show once the windows
    // are going.
    void ShutDown();
    bool isShutDown() const { return shutDown_; }

    // A run of sends paced by the machine rather than by the user (a demo): the first
    // failed send of the run shows its box as any other; every send after it is dropped
    // unsent and unshown until EndPacedRun, and PacedRunFailed tells the run to end.
    void BeginPacedRun();
    void EndPacedRun();
    bool PacedRunFailed() const { return pacedRun_ && pacedRunFailed_; }

    // Packs and sends one message to whatever is open, handle 0 included (the services
    // refuse it and the refusal is shown). A message that cannot be packed is not sent;
    // its box says why.
    void SendShortMsg(std::int16_t status, std::int16_t data1, std::int16_t data2);
    // A message that arrived at the MIDI input, sent on as SendShortMsg sends, except
    // that of failed sends in a row only the first shows its box: the input is paced by
    // other programs, and a box per message would bury the user. The next failure shows
    // again once a send has succeeded or a device was opened. One that is no MIDI
    // message, refused as such, shows none (the input's player drops those first).
    void SendInputMsg(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    // data2 * 0x10000 + data1 * 0x100 + status. Empty when data1 lies outside -128..127
    // (its byte would spill into data2's) or the sum overflows 32 bits.
    static std::optional<std::int32_t> PackShortMsg(std::int16_t data2, std::int16_t data1,
                                                    std::int16_t status);

    // Shows the services' own text for code in one modal box.
    void ShowMidiError(std::int16_t code);

    // Clears list, then adds the mapper (datum -1) and each port (datum = its number)
    // whose capabilities can be read; a device whose query fails is left out silently.
    void FillDeviceList(DeviceListControl& list);

    MidiOutHandle hMidiOut() const { return hMidiOut_; }

    // Whether that note of that channel (0..15, 0..127) sounds on the open device.
    bool isSounding(int channel, int note) const;

private:
    // Shows a box for a failed service result; true when result was a failure.
    bool reportFailure(MidiResult result);
    bool open(DeviceId deviceId, bool showFailure);
    void send(std::uint32_t message, bool fromInput);
    void recordSent(std::uint32_t word);
    void silenceSoundingNotes();

    MidiServices& services_;
    ErrorPresenter& presenter_;
    MidiOutHandle hMidiOut_ = 0;
    std::array<std::bitset<128>, 16> sounding_{};
    // The channels whose pedal is down on the open device (controller 64 at 64 or more,
    // since no reset of the controllers): the close lifts each after the note-offs, as a
    // gone device's close does not.
    std::bitset<16> sustained_{};
    bool lastSendFailed_ = false;
    bool shutDown_ = false;
    bool pacedRun_ = false;
    bool pacedRunFailed_ = false;
    bool inputFailureShown_ = false;
};

}  // namespace zelbrin::midi
