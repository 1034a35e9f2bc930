// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_midi_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "midi/midi_bytes.h"
#include "midi/services/result_codes.h"
#include "midi/short_message_bytes.h"

namespace zelbrin::midi {

namespace {
// The switch has no default, so a value outside the listed calls falls through to the "?" at the
// end.
const char* nameOfCall(ServiceCall call) {
    switch (call) {
        case ServiceCall::GetNumDevs:
            return "getNumDevs";
        case ServiceCall::GetDevCaps:
            return "getDevCaps";
        case ServiceCall::Open:
            return "open";
        case ServiceCall::Close:
            return "close";
        case ServiceCall::ShortMsg:
            return "shortMsg";
        case ServiceCall::GetErrorText:
            return "getErrorText";
    }
    return "?";
}

// Prints the low byte first, which puts the status in front: 0x00643C90 gives "90 3C 64 00". The
// text needs 11 characters and a terminator, so 16 bytes are enough.
std::string wordBytes(std::uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", word & 0xFF, (word >> 8) & 0xFF,
                  (word >> 16) & 0xFF, (word >> 24) & 0xFF);
    return text;
}
}  // namespace

// Builds name, arguments and result, such as "shortMsg(1, 90 3C 64 00) = 0". For getNumDevs the
// number after the equals sign is the port count, not a result code.
std::string RecordedCall::toString() const {
    std::string text = nameOfCall(call);
    switch (call) {
        case ServiceCall::GetNumDevs:
            break;
        case ServiceCall::GetDevCaps:
            // The signed cast makes an id of 0xFFFFFFFF read as -1.
            text +=
                "(" + std::to_string(static_cast<std::int32_t>(deviceId)) + ", " + std::to_string(size) + ")";
            break;
        case ServiceCall::Open:
            // open fills in the handle only when it succeeds; after a failure this shows the
            // field's initial value.
            text += "(" + std::to_string(static_cast<std::int32_t>(deviceId)) + ") -> handle " +
                    std::to_string(handle);
            break;
        case ServiceCall::Close:
            text += "(" + std::to_string(handle) + ")";
            break;
        case ServiceCall::ShortMsg:
            text += "(" + std::to_string(handle) + ", " + wordBytes(message) + ")";
            break;
        case ServiceCall::GetErrorText:
            text += "(" + std::to_string(code) + ", " + std::to_string(size) + ")";
            break;
    }
    return text + " = " + std::to_string(result);
}

std::string describeCalls(const std::vector<RecordedCall>& calls) {
    std::string text;
    for (const RecordedCall& call : calls) text += "  " + call.toString() + "\n";
    return text;
}

RecordingMidiServices::RecordingMidiServices() : mapper_("MIDI Mapper") {}

// With nullopt there is no mapper, and nameOf then finds no device under MidiMapperId.
void RecordingMidiServices::setMapper(std::optional<std::string> name) {
    mapper_ = std::move(name);
}

void RecordingMidiServices::addPort(const std::string& name) {
    ports_.push_back(name);
}

// A port's position is its device id, so inserting moves the ids behind it up by one: with A and
// B, an insert at 1 turns B from device 1 into device 2. An index past the end appends.
void RecordingMidiServices::insertPort(std::size_t index, const std::string& name) {
    ports_.insert(ports_.begin() + static_cast<std::ptrdiff_t>(std::min(index, ports_.size())), name);
}

// Calls the listener directly, before returning, so one has to be set. Unless the status calls for
// three bytes, data2 is dropped and the third byte is 0.
void RecordingMidiServices::deliverInput(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    InputEvent event;
    event.size = static_cast<std::uint8_t>(channelMessageLength(status));
    event.bytes = {status, data1, event.size == 3 ? data2 : std::uint8_t{0}};
    inputListener_(event);
}

void RecordingMidiServices::deliverInputBytes(const std::vector<std::uint8_t>& bytes) {
    InputEvent event;
    // size is one byte wide, so 300 bytes are reported as 255. The copy below has its own limit,
    // the room in event.bytes, so size can be larger than the number of bytes stored.
    event.size = static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), 255));
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), event.bytes.size()), event.bytes.begin());
    inputListener_(event);
}

void RecordingMidiServices::deliverSourceGone() {
    InputEvent event;
    event.kind = InputEvent::Kind::SourceGone;
    inputListener_(event);
}

// Drops every port of this name and moves later device ids down. Open handles stay open and keep
// the device number they were opened with.
void RecordingMidiServices::removePort(const std::string& name) {
    ports_.erase(std::remove(ports_.begin(), ports_.end(), name), ports_.end());
}

// Queues a failure for takeFailure. A positive times is used up call by call, a negative one never
// runs out, and 0 never matches. Without a deviceId it applies to any device.
void RecordingMidiServices::failCall(ServiceCall call, MidiResult code, int times,
                                     std::optional<std::uint32_t> deviceId) {
    failures_.push_back({call, code, times, deviceId});
}

// The oldest matching failure wins. With times 2, the first match leaves 1 and the second brings
// it to 0 and removes the entry.
std::optional<MidiResult> RecordingMidiServices::takeFailure(ServiceCall call,
                                                             std::optional<std::uint32_t> deviceId) {
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->call != call || it->times == 0) continue;
        // Callers that pass nullopt (close, shortMsg, getErrorText) never match a failure tied to
        // a device.
        if (it->deviceId && it->deviceId != deviceId) continue;
        // Copied first, because the erase below invalidates the iterator.
        const MidiResult code = it->code;
        if (it->times > 0 && --it->times == 0) failures_.erase(it);
        return code;
    }
    return std::nullopt;
}

std::optional<std::string> RecordingMidiServices::nameOf(std::uint32_t deviceId) const {
    if (deviceId == MidiMapperId) return mapper_;
    if (deviceId < ports_.size()) return ports_[deviceId];
    return std::nullopt;
}

MidiResult RecordingMidiServices::record(RecordedCall call) {
    calls_.push_back(call);
    return call.result;
}

std::vector<RecordedCall> RecordingMidiServices::callsOf(ServiceCall call) const {
    std::vector<RecordedCall> matching;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(matching),
                 [call](const RecordedCall& c) { return c.call == call; });
    return matching;
}

// Includes words whose shortMsg call failed, since those are recorded too.
std::vector<std::uint32_t> RecordingMidiServices::messages() const {
    std::vector<std::uint32_t> words;
    for (const RecordedCall& c : calls_) {
        if (c.call == ServiceCall::ShortMsg) words.push_back(c.message);
    }
    return words;
}

std::vector<std::string> RecordingMidiServices::messageBytes() const {
    std::vector<std::string> text;
    for (std::uint32_t word : messages()) text.push_back(wordBytes(word));
    return text;
}

// handleDevice_ keeps its entries after a close, so open_ decides whether a handle still counts.
std::optional<std::uint32_t> RecordingMidiServices::deviceOf(MidiOutHandle handle) const {
    if (!open_.count(handle)) return std::nullopt;
    return handleDevice_.at(handle);
}

// The mapper is not counted, and scripted failures are not consulted here.
std::uint32_t RecordingMidiServices::getNumDevs() {
    const auto count = static_cast<std::uint32_t>(ports_.size());
    record({.call = ServiceCall::GetNumDevs, .result = count});
    return count;
}

// A scripted failure comes before the device check, and that before the parameter check. caps is
// written only when all three pass.
MidiResult RecordingMidiServices::getDevCaps(std::uint32_t deviceId, MidiOutCaps* caps,
                                             std::uint32_t capsSize) {
    RecordedCall call{.call = ServiceCall::GetDevCaps, .deviceId = deviceId, .size = capsSize};
    const std::optional<std::string> name = nameOf(deviceId);
    if (auto failure = takeFailure(ServiceCall::GetDevCaps, deviceId)) {
        call.result = *failure;
    } else if (!name) {
        call.result = result::BadDeviceId;
    } else if (caps == nullptr || capsSize != sizeof(MidiOutCaps)) {
        call.result = result::InvalidParam;
    } else {
        caps->setProductName(*name);
    }
    return record(call);
}

MidiResult RecordingMidiServices::open(MidiOutHandle* handle, std::uint32_t deviceId) {
    RecordedCall call{.call = ServiceCall::Open, .deviceId = deviceId};
    if (auto failure = takeFailure(ServiceCall::Open, deviceId)) {
        call.result = *failure;
    } else if (!nameOf(deviceId)) {
        call.result = result::BadDeviceId;
    } else {
        // Counting up gives each open a new number, so a closed handle is not mistaken for a later
        // one.
        const MidiOutHandle opened = nextHandle_++;
        handleDevice_[opened] = deviceId;
        open_.insert(opened);
        *handle = opened;
        call.handle = opened;
    }
    return record(call);
}

MidiResult RecordingMidiServices::close(MidiOutHandle handle) {
    RecordedCall call{.call = ServiceCall::Close, .handle = handle};
    // Erased before the scripted failure is looked up, so the handle is closed even when the call
    // reports a failure.
    const bool known = open_.erase(handle) > 0;
    if (auto failure = takeFailure(ServiceCall::Close, std::nullopt)) {
        call.result = *failure;
    } else if (!known) {
        call.result = result::InvalidHandle;
    }
    return record(call);
}

// The word is recorded whatever the outcome; a scripted failure hides a closed handle, and a
// closed handle hides a malformed message.
MidiResult RecordingMidiServices::shortMsg(MidiOutHandle handle, std::uint32_t message) {
    RecordedCall call{.call = ServiceCall::ShortMsg, .handle = handle, .message = message};
    if (auto failure = takeFailure(ServiceCall::ShortMsg, std::nullopt)) {
        call.result = *failure;
    } else if (!open_.count(handle)) {
        call.result = result::InvalidHandle;
    } else if (!decodeShortMessage(message)) {
        call.result = result::InvalidParam;
    }
    return record(call);
}

MidiResult RecordingMidiServices::getErrorText(MidiResult code, char* text, std::uint32_t textSize) {
    RecordedCall call{.call = ServiceCall::GetErrorText, .code = code, .size = textSize};
    if (auto failure = takeFailure(ServiceCall::GetErrorText, std::nullopt)) {
        // The failure is still recorded below.
        call.result = *failure;  // writes nothing, as a failing service would
    } else if (text != nullptr && textSize > 0) {
        auto found = errorTexts_.find(code);
        const std::string message =
            found != errorTexts_.end() ? found->second : "Test error " + std::to_string(code);
        // Leaves room for the terminator: with textSize 8, "Test error 5" becomes "Test er". The
        // check for textSize > 0 keeps the subtraction from wrapping.
        const std::size_t length = std::min<std::size_t>(message.size(), textSize - 1);
        std::memcpy(text, message.data(), length);
        text[length] = '\0';
    }
    return record(call);
}

}  // namespace zelbrin::midi
