// SPDX-License-Identifier: GPL-3.0-or-later
// Test double of the MIDI services: a configurable set of devices, every call recorded
// with its arguments in order, and any call made to fail with any code. Handles and words
// are checked like the system services check them, so a send to handle 0 or to a closed
// handle is refused with InvalidHandle, and a word that is no MIDI short message (see
// decodeShortMessage) with InvalidParam. Its MIDI input is told what a test delivers, from
// any thread, as the real input's threads tell it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backends/system/common/shared_callback.h"
#include "midi/services/midi_input_services.h"
#include "midi/services/midi_services.h"

namespace zelbrin::midi {

enum class ServiceCall { GetNumDevs, GetDevCaps, Open, Close, ShortMsg, GetErrorText };

struct RecordedCall {
    ServiceCall call;
    std::uint32_t deviceId = 0;  // GetDevCaps, Open
    MidiOutHandle handle = 0;    // Close, ShortMsg; for Open the handle written
    std::uint32_t message = 0;   // ShortMsg
    MidiResult code = 0;         // GetErrorText: the code asked about
    std::uint32_t size = 0;      // GetDevCaps, GetErrorText: the size passed
    MidiResult result = 0;       // what the call returned

    std::string toString() const;
};

class RecordingMidiServices : public MidiServices, public MidiInputServices {
public:
    // Starts with a mapper named "MIDI Mapper" and no ports.
    RecordingMidiServices();

    // Devices: the mapper can be removed; ports are numbered in the order added.
    void setMapper(std::optional<std::string> name);
    void addPort(const std::string& name);
    // A port that comes or goes while the program runs; the ports after it move up or
    // down one number. Neither tells the program: announceDevicesChanged does.
    void insertPort(std::size_t index, const std::string& name);
    void removePort(const std::string& name);
    const std::vector<std::string>& ports() const { return ports_; }
    // Calls the devices-changed callback, as the system services do from their own
    // threads; safe from any thread.
    void announceDevicesChanged() { devicesChanged_(); }

    // Makes the next `times` calls of `call` fail with code (times < 0: every call).
    // With a deviceId, only calls for that device (GetDevCaps, Open) fail.
    void failCall(ServiceCall call, MidiResult code, int times = -1,
                  std::optional<std::uint32_t> deviceId = std::nullopt);

    const std::vector<RecordedCall>& calls() const { return calls_; }
    std::vector<RecordedCall> callsOf(ServiceCall call) const;
    // The words handed to shortMsg, accepted or not, in order.
    std::vector<std::uint32_t> messages() const;
    // The same as text: "90 35 7F 00" per word, its four bytes lowest first.
    std::vector<std::string> messageBytes() const;
    void clearCalls() { calls_.clear(); }

    const std::set<MidiOutHandle>& openHandles() const { return open_; }
    // The device id behind an open handle.
    std::optional<std::uint32_t> deviceOf(MidiOutHandle handle) const;

    // Text getErrorText writes: "Test error <code>" unless set here.
    void setErrorText(MidiResult code, const std::string& text) { errorTexts_[code] = text; }

    std::uint32_t getNumDevs() override;
    MidiResult getDevCaps(std::uint32_t deviceId, MidiOutCaps* caps, std::uint32_t capsSize) override;
    MidiResult open(MidiOutHandle* handle, std::uint32_t deviceId) override;
    MidiResult close(MidiOutHandle handle) override;
    MidiResult shortMsg(MidiOutHandle handle, std::uint32_t message) override;
    MidiResult getErrorText(MidiResult code, char* text, std::uint32_t textSize) override;
    void setDevicesChangedCallback(DevicesChangedCallback callback) override {
        devicesChanged_.set(std::move(callback));
    }

    MidiInputServices* input() override { return this; }
    void setInputListener(InputListener listener) override { inputListener_.set(std::move(listener)); }
    // A channel message arriving at the input (two bytes for program change and channel
    // pressure), or its source going away, told to the listener on the calling thread.
    void deliverInput(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0);
    // One message of any bytes (empty ones aside), as a sender's event reaches the input:
    // its size their count (at most 255), its first three kept. For what is no channel
    // message: a data byte over 0x7F, a wrong length, a lone data byte, a system message.
    void deliverInputBytes(const std::vector<std::uint8_t>& bytes);
    void deliverSourceGone();

private:
    struct Failure {
        ServiceCall call;
        MidiResult code;
        int times;
        std::optional<std::uint32_t> deviceId;
    };
    std::optional<MidiResult> takeFailure(ServiceCall call, std::optional<std::uint32_t> deviceId);
    std::optional<std::string> nameOf(std::uint32_t deviceId) const;
    MidiResult record(RecordedCall call);

    std::optional<std::string> mapper_;
    std::vector<std::string> ports_;
    std::vector<Failure> failures_;
    std::vector<RecordedCall> calls_;
    std::map<MidiOutHandle, std::uint32_t> handleDevice_;
    std::set<MidiOutHandle> open_;
    MidiOutHandle nextHandle_ = 0x100;
    std::map<MidiResult, std::string> errorTexts_;
    SharedCallback<> devicesChanged_;
    SharedCallback<const InputEvent&> inputListener_;
};

// A compact printable form of a call list, for test failure output.
std::string describeCalls(const std::vector<RecordedCall>& calls);

}  // namespace zelbrin::midi
