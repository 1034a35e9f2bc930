// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI output services the output port is written against: six calls with the
// contract of the Windows multimedia MIDI output API, so the same port logic runs on
// the real Windows services, on the Linux system services and on the test double;
// beside them, a notice that the devices may have changed and the MIDI input the
// services offer. Nothing here knows about windows, lists or message boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "midi/services/midi_input_services.h"

namespace zelbrin::midi {

// A service result: 0 for success, a small positive code otherwise (see result_codes.h).
using MidiResult = std::uint32_t;

// Handle of an open output device; 0 means no device.
using MidiOutHandle = std::uintptr_t;

// Device ids as the services take them: the port number, or the all-ones id for the mapper.
inline constexpr std::uint32_t MidiMapperId = 0xFFFFFFFFu;

// The texts the services write into fixed fields (a product name, an error text) are
// UTF-8 on the system services, cut at a character boundary: of text's bytes, all when
// they fit in limit bytes, else the most that end at a boundary.
std::size_t utf8CutLength(std::string_view text, std::size_t limit);

// Capabilities record with the layout of MIDIOUTCAPSA (52 bytes). Only the product name
// is ever read, through productName().
struct MidiOutCaps {
    static constexpr std::size_t ProductNameSize = 32;

    std::uint16_t wMid = 0;
    std::uint16_t wPid = 0;
    std::uint32_t vDriverVersion = 0;
    char szPname[ProductNameSize] = {};
    std::uint16_t wTechnology = 0;
    std::uint16_t wVoices = 0;
    std::uint16_t wNotes = 0;
    std::uint16_t wChannelMask = 0;
    std::uint32_t dwSupport = 0;

    // The name up to its first zero, or all 32 characters when the field holds none.
    std::string productName() const;
    // Writes name cut to 32 bytes (at a UTF-8 character boundary), zero-terminated when
    // it is shorter.
    void setProductName(const std::string& name);
};
static_assert(sizeof(MidiOutCaps) == 52, "MidiOutCaps must keep the MIDIOUTCAPSA layout");

// Size of the buffer that error texts are written into, terminating zero included.
inline constexpr std::uint32_t MaxErrorText = 128;

// Told that the devices getNumDevs reads may have changed since the last reading.
using DevicesChangedCallback = std::function<void()>;

class MidiServices {
public:
    virtual ~MidiServices() = default;

    // Number of output ports N; the ports are 0..N-1. Reading it may refresh the port
    // list that getDevCaps and open then refer to.
    virtual std::uint32_t getNumDevs() = 0;

    // Fills caps for port deviceId or for the mapper (MidiMapperId). capsSize is the
    // record's size, 52. On failure caps is left as it was.
    virtual MidiResult getDevCaps(std::uint32_t deviceId, MidiOutCaps* caps, std::uint32_t capsSize) = 0;

    // Opens a port or the mapper with no callback (CALLBACK_NULL). On success writes a
    // non-zero handle; on failure leaves *handle as it was.
    virtual MidiResult open(MidiOutHandle* handle, std::uint32_t deviceId) = 0;

    // Closes an open handle; the handle is invalid afterwards, also when this fails.
    virtual MidiResult close(MidiOutHandle handle) = 0;

    // Sends one short message: status in bits 0-7, data1 in 8-15, data2 in 16-23.
    // Handle 0 or a closed handle is refused.
    virtual MidiResult shortMsg(MidiOutHandle handle, std::uint32_t message) = 0;

    // Writes a zero-terminated description of code into text, at most textSize bytes.
    virtual MidiResult getErrorText(MidiResult code, char* text, std::uint32_t textSize) = 0;

    // From now on callback is called, on any thread and maybe several times for one
    // change, whenever a port may have come or gone; it must return at once and must not
    // call the services. An empty one stops the calls: once this returns, the callback
    // it replaced is neither running nor called again. Services that cannot tell (the
    // Windows services) never call it.
    virtual void setDevicesChangedCallback(DevicesChangedCallback callback) { static_cast<void>(callback); }

    // The MIDI input these services offer, owned by them; null when they have none (the
    // Windows services).
    virtual MidiInputServices* input() { return nullptr; }

    // Told once the program's start is over (its window on the screen): services that put
    // off heavy work so as not to slow the start begin it now. The six output calls
    // work whether or not this is ever called.
    virtual void startDeferredWork() {}

    // A line telling why the device list may lack ports the user expects (ports of a
    // sound server these services cannot reach as they run); empty when there is none.
    virtual std::string listNote() const { return {}; }
};

}  // namespace zelbrin::midi
