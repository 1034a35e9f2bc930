#include "midi/services/synth_audio.h"

#include <fluidsynth.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "midi/services/jack_client_losses.h"
#include "midi/services/jack_monitor.h"

namespace zelbrin::midi {

namespace {

// How long a reopen keeps trying, waits for one client's open and waits between tries. A
// restarted synchronous server that is busy letting its first clients in takes seconds
// for each activation; a client given up on early is only tried again beside the first,
// under another name, and holds the server up further.
constexpr auto ReopenPatience = std::chrono::seconds(20);
constexpr auto ReopenConnectBound = std::chrono::seconds(6);
constexpr auto ReopenRetryGap = std::chrono::milliseconds(500);
// How long a reopen waits for the notice that the old server shut down.
constexpr auto LossNoticeWait = std::chrono::seconds(2);

}  // namespace

// Shared with a reopen under way; one given up on at shutdown takes the synthesizer over.
struct SynthAudio::Shared {
    std::mutex mutex;  // guards everything below
    fluid_audio_driver_t* driver = nullptr;
    std::shared_ptr<JackMonitor> jackMonitor;
    std::uint64_t lossesAtOpen = 0;  // the driver's
    bool stopping = false;           // shutdown has begun
    bool reopenDone = true;          // no reopen under way
    fluid_synth_t* orphanSynth = nullptr;
    fluid_settings_t* orphanSettings = nullptr;
};

SynthAudio::SynthAudio() : shared_(std::make_shared<Shared>()) {}

SynthAudio::~SynthAudio() = default;

void SynthAudio::adopt(fluid_audio_driver_t* driver, std::shared_ptr<JackMonitor> jackMonitor,
                       std::uint64_t lossesAtOpen) {
    std::lock_guard lock(shared_->mutex);
    shared_->driver = driver;
    shared_->jackMonitor = std::move(jackMonitor);
    shared_->lossesAtOpen = lossesAtOpen;
}

fluid_audio_driver_t* SynthAudio::openDriver(fluid_settings_t* settings, fluid_synth_t* synth, bool jack,
                                             std::uint64_t* lossesAtOpen) {
    if (!jack) return new_fluid_audio_driver(settings, synth);
    const JackClientLosses::Opening opening(SteadyClock::now() + JackMonitor::CallBound);
    fluid_audio_driver_t* driver = new_fluid_audio_driver(settings, synth);
    *lossesAtOpen = opening.lossesAfter();
    return driver;
}

bool SynthAudio::lost() {
    std::lock_guard lock(shared_->mutex);
    return shared_->jackMonitor != nullptr && shared_->jackMonitor->serverGone();
}

std::shared_ptr<JackMonitor> SynthAudio::jackMonitor() {
    std::lock_guard lock(shared_->mutex);
    return shared_->jackMonitor;
}

void SynthAudio::reopen(const std::string& clientName, fluid_settings_t* settings, fluid_synth_t* synth) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->jackMonitor == nullptr || shared_->stopping || !shared_->reopenDone || synth == nullptr)
            return;
        shared_->reopenDone = false;
    }
    reopening_ = BoundedCall<bool>(
        [shared = shared_, clientName, settings, synth] {
            keepReopening(shared, clientName, settings, synth);
            return true;
        },
        blockedCallsOfCurrentServer());
}

void SynthAudio::keepReopening(const std::shared_ptr<Shared>& shared, const std::string& clientName,
                               fluid_settings_t* settings, fluid_synth_t* synth) {
    const auto stopping = [&] {
        std::lock_guard lock(shared->mutex);
        return shared->stopping;
    };
    const auto lost = [&] {
        std::lock_guard lock(shared->mutex);
        return shared->jackMonitor->serverGone();
    };
    const SteadyClock::time_point lossBy = SteadyClock::now() + LossNoticeWait;
    while (!lost() && !stopping() && SteadyClock::now() < lossBy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fluid_audio_driver_t* driver = nullptr;
    std::uint64_t lossesAtOpen = 0;
    std::shared_ptr<JackMonitor> monitor;
    const SteadyClock::time_point giveUpAt = SteadyClock::now() + ReopenPatience;
    while (lost() && !stopping() && SteadyClock::now() < giveUpAt) {
        monitor = JackMonitor::connect(clientName + " monitor", SteadyClock::now() + ReopenConnectBound);
        // The lost driver is left as it is, as shutdown leaves it: libjack frees its
        // client (see JackClientLosses).
        if (monitor != nullptr) driver = openDriver(settings, synth, true, &lossesAtOpen);
        if (driver != nullptr) break;
        monitor.reset();
        std::this_thread::sleep_for(ReopenRetryGap);
    }
    fluid_synth_t* orphanSynth = nullptr;
    fluid_settings_t* orphanSettings = nullptr;
    {
        std::lock_guard lock(shared->mutex);
        if (driver != nullptr && !shared->stopping) {
            shared->driver = std::exchange(driver, nullptr);
            shared->jackMonitor = std::move(monitor);
            shared->lossesAtOpen = lossesAtOpen;
        }
        shared->reopenDone = true;
        orphanSynth = std::exchange(shared->orphanSynth, nullptr);
        orphanSettings = std::exchange(shared->orphanSettings, nullptr);
    }
    // Opened too late for a shutdown under way; its server answered, so it closes.
    if (driver != nullptr) delete_fluid_audio_driver(driver);
    if (orphanSynth != nullptr) delete_fluid_synth(orphanSynth);
    if (orphanSettings != nullptr) delete_fluid_settings(orphanSettings);
}

void SynthAudio::shutdown(SteadyClock::time_point deadline, fluid_synth_t* synth,
                          fluid_settings_t* settings) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    if (reopening_.valid()) {
        // A reopen ends at its next step; one blocked on a server that does not answer
        // is given up on, and frees the synthesizer itself once it returns.
        reopening_.waitUntil(deadline);
        std::lock_guard lock(shared_->mutex);
        if (!shared_->reopenDone) {
            shared_->orphanSynth = std::exchange(synth, nullptr);
            shared_->orphanSettings = std::exchange(settings, nullptr);
        }
    }
    reopening_.abandon();
    fluid_audio_driver_t* driver = nullptr;
    std::shared_ptr<JackMonitor> monitor;
    std::uint64_t lossesAtOpen = 0;
    {
        std::lock_guard lock(shared_->mutex);
        driver = std::exchange(shared_->driver, nullptr);
        monitor = shared_->jackMonitor;
        lossesAtOpen = shared_->lossesAtOpen;
    }
    // The driver first: its thread renders from the synth until it is gone. A JACK
    // driver of this process's lost server is left unclosed: libjack frees its client.
    if (driver != nullptr && monitor != nullptr && JackClientLosses::losses() == lossesAtOpen) {
        // The JACK driver's close waits on the server. Given up on, it goes on alone
        // and frees the synth and its settings once it ends.
        if (deadline > SteadyClock::now() && !monitor->answering()) deadline = SteadyClock::now();
        callBefore(
            deadline,
            [driver, synth, settings, lossesAtOpen] {
                {
                    // Lost meanwhile: left unclosed, as above, and rendering no more.
                    if (JackClientLosses::losses() == lossesAtOpen) delete_fluid_audio_driver(driver);
                }
                if (synth != nullptr) delete_fluid_synth(synth);
                if (settings != nullptr) delete_fluid_settings(settings);
                return true;
            },
            monitor->blockedCalls());
        synth = nullptr;
        settings = nullptr;
    } else if (driver != nullptr && monitor == nullptr) {
        delete_fluid_audio_driver(driver);
    }
    if (monitor != nullptr) monitor->closeBy(deadline);
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
}

}  // namespace zelbrin::midi
