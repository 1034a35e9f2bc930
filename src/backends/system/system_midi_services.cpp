// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/system_midi_services.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "backends/system/jack/jack_monitor.h"
#include "backends/system/jack/pipewire_note.h"
#include "backends/system/ports/jack_out_port.h"
#include "backends/system/synth/soundfont_locator.h"
#include "midi/services/result_codes.h"
#include "midi/short_message_bytes.h"

namespace zelbrin::midi {

namespace {

// How long the opening of the program's JACK client waits for the synthesizer's set-up to
// be asked for (the window opens the synthesizer just after it lists the devices), and for
// the SoundFont's load.
constexpr auto InputWaitForSynthAsked = std::chrono::milliseconds(500);
constexpr auto InputWaitForSynth = std::chrono::seconds(3);

SynthOptions withDefaultDirs(SynthOptions options) {
    if (options.soundFontDirs.empty()) options.soundFontDirs = defaultSoundFontDirs();
    return options;
}

std::string joined(const std::vector<std::string>& names) {
    if (names.empty()) return "none";
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

std::string systemErrorText(MidiResult code, const std::vector<std::string>& triedDrivers,
                            const std::string& damagedSoundFont) {
    switch (code) {
        case result::NoError:
            return "The MIDI operation succeeded.";
        case result::Error:
            return "The MIDI system did not take the message. Choose the device again, or choose another "
                   "device.";
        case result::BadDeviceId:
            return "There is no MIDI device with that number. Choose a device from the list.";
        case result::NotEnabled:
            return "The MIDI device is not enabled.";
        case result::Allocated:
            return "The MIDI port is busy: it is open already or refused the connection. Close the program "
                   "using "
                   "it, or choose another.";
        case result::InvalidHandle:
            return "No MIDI device is open. Choose a device from the list.";
        case result::NoDriver:
            return "No MIDI driver is installed.";
        case result::NoMemory:
            return "There is not enough memory for the MIDI device. Close other programs and try again.";
        case result::NotSupported:
            return "The MIDI device does not support this operation.";
        case result::InvalidFlag:
            return "An invalid flag was passed to the MIDI services.";
        case result::InvalidParam:
            return "An invalid parameter was passed to the MIDI services, such as a word that is no MIDI "
                   "message.";
        case result::DeviceGone:
            return "The MIDI port has gone since the device list was read. Reconnect it and choose it again, "
                   "or "
                   "restart Zelbrin.";
        case result::NoAudio:
            return "The built-in synthesizer has no audio output (tried " + joined(triedDrivers) +
                   "). Start a sound server, then restart Zelbrin.";
        case result::NoSoundFont:
            return "The built-in synthesizer found no General MIDI SoundFont. Install the package "
                   "fluid-soundfont-gm, then restart Zelbrin.";
        case result::ServerGone:
            return "The JACK server of this MIDI port has shut down. Start JACK again, then choose the port "
                   "again.";
        case result::PeerGone:
            return "The program behind this MIDI port has closed it. Choose the port again once it runs, or "
                   "choose another device.";
        case result::SoundFontDamaged: {
            // The path last: a long one loses only its end to the 128-byte buffer.
            const std::string text =
                "The synthesizer's SoundFont is damaged. Reinstall it, then restart Zelbrin";
            return damagedSoundFont.empty() ? text + "." : text + ": " + damagedSoundFont;
        }
        case result::NoSynthesizer:
            return "The built-in synthesizer's library (zelbrin-synth.so) is missing or cannot be loaded. "
                   "Reinstall Zelbrin.";
        case result::ServerNotResponding:
            return "The JACK server does not answer. Once it runs again, choose the port again, or choose "
                   "another device.";
        default:
            return "Unknown MIDI error code " + std::to_string(code) + ".";
    }
}

SystemMidiServices::SystemMidiServices(SystemServicesOptions options)
    : jackForSynth_(std::make_shared<JackForSynth>()),
      synth_(std::make_shared<FluidSynthPort>(
          withDefaultDirs(std::move(options.synth)),
          // The synthesizer plays through the program's JACK client: the services' own, for as
          // long as they last.
          [forSynth = jackForSynth_](std::shared_ptr<JackMonitor> monitor, SteadyClock::time_point deadline,
                                     std::shared_ptr<JackMidiClient>* client) {
              std::shared_ptr<JackMidi> jack;
              {
                  std::lock_guard lock(forSynth->mutex);
                  jack = forSynth->jack.lock();
              }
              return jack != nullptr ? jack->clientOn(std::move(monitor), deadline, client)
                                     : result::DeviceGone;
          })),
      watch_(options.clientName, options.useAlsa, options.useJack),
      ports_(options.clientName, options.useAlsa, options.useJack, &watch_),
      // The built-in synthesizer's first note comes before the program's JACK client opens,
      // unless a JACK port is chosen first or the synthesizer plays through it.
      jack_(std::make_shared<JackMidi>(ports_, listener_,
                                       [synth = synth_](const std::atomic<bool>& cutShort) {
                                           const SteadyClock::time_point now = SteadyClock::now();
                                           synth->waitForLoad(now + InputWaitForSynthAsked,
                                                              now + InputWaitForSynth, &cutShort);
                                       })),
      input_(ports_, watch_, *jack_, listener_) {
    std::lock_guard lock(jackForSynth_->mutex);
    jackForSynth_->jack = jack_;
}

std::string SystemMidiServices::listNote() const {
    return pipeWirePortsNote();
}

SystemMidiServices::~SystemMidiServices() {
    // One bound for all that waits on a server, so that a JACK server that does not
    // answer holds up the exit by a second at most; what does not finish goes on alone.
    const SteadyClock::time_point deadline = SteadyClock::now() + JackMonitor::CallBound;
    watch_.setDevicesChanged(nullptr);
    input_.shutdown();
    // Ports first: their clients may still be sending while the synthesizer winds down.
    for (auto& [handle, port] : open_) port->close(deadline);
    open_.clear();
    jack_->shutdown(deadline);
    ports_.shutdown(deadline);
    synth_->shutdown(deadline);
}

void SystemMidiServices::readPortsOnce() {
    if (!portsRead_) getNumDevs();
}

std::uint32_t SystemMidiServices::getNumDevs() {
    reading_ = ports_.list();
    portsRead_ = true;
    input_.openMissing();
    // A server found again after the first: the synthesizer's sound, if that server's
    // predecessor took it, is reopened on it, once, off this thread.
    if (const std::uint64_t found = ports_.jackServersFound(); found != serversFound_) {
        std::shared_ptr<JackMonitor> monitor;
        if (serversFound_ != 0 && ports_.jackServer(SteadyClock::now(), &monitor) == result::NoError)
            synth_->reopenAudio(std::move(monitor));
        serversFound_ = found;
    }
    // An open port missing from the reading is told so. A JACK port has then lost its
    // peer: a send after this reading fails at once, whenever libjack's notice of it
    // reaches the port.
    for (auto& [handle, port] : open_) {
        const bool listed = std::any_of(reading_.begin(), reading_.end(),
                                        [&](const PortEntry& entry) { return port->isPort(entry); });
        if (!listed) port->noteUnlisted();
    }
    return static_cast<std::uint32_t>(1 + reading_.size());
}

MidiResult SystemMidiServices::getDevCaps(std::uint32_t deviceId, MidiOutCaps* caps, std::uint32_t capsSize) {
    if (caps == nullptr || capsSize < sizeof(MidiOutCaps)) return result::InvalidParam;
    std::string name;
    if (deviceId == MidiMapperId) {
        name = MapperName;
    } else if (deviceId == 0) {
        name = synth_->name();
    } else {
        readPortsOnce();
        if (deviceId > reading_.size()) return result::BadDeviceId;
        name = reading_[deviceId - 1].name;
    }
    *caps = MidiOutCaps{};
    caps->setProductName(name);
    return result::NoError;
}

MidiResult SystemMidiServices::open(MidiOutHandle* handle, std::uint32_t deviceId) {
    if (handle == nullptr) return result::InvalidParam;
    std::shared_ptr<DevicePort> port;
    if (deviceId == MidiMapperId || deviceId == 0) {
        port = synth_;
    } else {
        readPortsOnce();
        if (deviceId > reading_.size()) return result::BadDeviceId;
        const PortEntry& entry = reading_[deviceId - 1];
        const bool alreadyOpen = std::any_of(open_.begin(), open_.end(),
                                             [&](const auto& item) { return item.second->isPort(entry); });
        if (alreadyOpen) return ports_.present(entry) ? result::Allocated : result::DeviceGone;
        if (entry.system == PortSystem::Jack) {
            port = jack_->port(entry);
        } else {
            port = ports_.port(entry);
        }
    }
    if (const MidiResult status = port->open(); status != result::NoError) return status;
    *handle = nextHandle_++;
    open_.emplace(*handle, std::move(port));
    return result::NoError;
}

MidiResult SystemMidiServices::close(MidiOutHandle handle) {
    const auto found = open_.find(handle);
    if (found == open_.end()) return result::InvalidHandle;
    found->second->close(SteadyClock::now() + JackMonitor::CallBound);
    open_.erase(found);
    return result::NoError;
}

MidiResult SystemMidiServices::shortMsg(MidiOutHandle handle, std::uint32_t message) {
    const auto found = open_.find(handle);
    if (found == open_.end()) return result::InvalidHandle;
    const std::optional<ShortMessageBytes> bytes = decodeShortMessage(message);
    if (!bytes) return result::InvalidParam;
    return found->second->send(*bytes);
}

void SystemMidiServices::setDevicesChangedCallback(DevicesChangedCallback callback) {
    watch_.setDevicesChanged(std::move(callback));
}

MidiResult SystemMidiServices::getErrorText(MidiResult code, char* text, std::uint32_t textSize) {
    if (text == nullptr || textSize == 0) return result::InvalidParam;
    // The driver list is only known once the set-up is done; other texts never wait.
    const std::string message =
        systemErrorText(code, code == result::NoAudio ? synth_->triedDrivers() : std::vector<std::string>{},
                        code == result::SoundFontDamaged ? synth_->damagedSoundFont() : std::string());
    // A path in the text may hold any UTF-8.
    const std::size_t length = utf8CutLength(message, textSize - 1);
    std::memcpy(text, message.data(), length);
    text[length] = '\0';
    return result::NoError;
}

std::unique_ptr<MidiServices> makeSystemMidiServices() {
    SystemServicesOptions options;
    options.synth.loadDelay = std::chrono::seconds(1);
    return std::make_unique<SystemMidiServices>(std::move(options));
}

}  // namespace zelbrin::midi
