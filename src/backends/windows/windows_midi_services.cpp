// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/windows/windows_midi_services.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <cstring>

namespace zelbrin::midi {

namespace {

static_assert(sizeof(MIDIOUTCAPSA) == sizeof(MidiOutCaps), "the capabilities record is MIDIOUTCAPSA");
static_assert(offsetof(MIDIOUTCAPSA, szPname) == offsetof(MidiOutCaps, szPname));

HMIDIOUT toNative(MidiOutHandle handle) {
    return reinterpret_cast<HMIDIOUT>(handle);
}

class WindowsMidiServices final : public MidiServices {
public:
    std::uint32_t getNumDevs() override { return midiOutGetNumDevs(); }

    MidiResult getDevCaps(std::uint32_t deviceId, MidiOutCaps* caps, std::uint32_t capsSize) override {
        MIDIOUTCAPSA native{};
        const MMRESULT result =
            midiOutGetDevCapsA(static_cast<UINT_PTR>(static_cast<UINT>(deviceId)), &native, sizeof native);
        // Copied field by field through the same layout only when the call succeeded, so a
        // failed query leaves the caller's record as it was.
        if (result == MMSYSERR_NOERROR && caps != nullptr && capsSize >= sizeof native) {
            std::memcpy(static_cast<void*>(caps), &native, sizeof native);
        }
        return result;
    }

    MidiResult open(MidiOutHandle* handle, std::uint32_t deviceId) override {
        HMIDIOUT native = nullptr;
        // The mapper arrives as the all-ones id, which is MIDI_MAPPER as a UINT.
        const MMRESULT result = midiOutOpen(&native, static_cast<UINT>(deviceId), 0, 0, CALLBACK_NULL);
        if (result == MMSYSERR_NOERROR) *handle = reinterpret_cast<MidiOutHandle>(native);
        return result;
    }

    MidiResult close(MidiOutHandle handle) override { return midiOutClose(toNative(handle)); }

    MidiResult shortMsg(MidiOutHandle handle, std::uint32_t message) override {
        return midiOutShortMsg(toNative(handle), message);
    }

    MidiResult getErrorText(MidiResult code, char* text, std::uint32_t textSize) override {
        return midiOutGetErrorTextA(code, text, textSize);
    }
};

}  // namespace

std::unique_ptr<MidiServices> makeWindowsMidiServices() {
    return std::make_unique<WindowsMidiServices>();
}

}  // namespace zelbrin::midi
