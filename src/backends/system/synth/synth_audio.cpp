// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth/synth_audio.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "backends/system/jack/jack_client_losses.h"
#include "backends/system/jack/jack_monitor.h"
#include "backends/system/synth_engine/synth_engine.h"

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

// Shared with a reopen under way; one given up on at shutdown takes the engine over.
struct SynthAudio::Shared {
    std::mutex mutex;  // guards everything below
    std::shared_ptr<JackMonitor> jackMonitor;
    std::uint64_t lossesAtOpen = 0;  // the JACK driver's
    bool stopping = false;           // shutdown has begun
    bool reopenDone = true;          // no reopen under way: only then does shutdown touch the engine
    std::unique_ptr<SynthEngine> orphan;
};

SynthAudio::SynthAudio() : shared_(std::make_shared<Shared>()) {}

SynthAudio::~SynthAudio() = default;

void SynthAudio::adopt(std::shared_ptr<JackMonitor> jackMonitor, std::uint64_t lossesAtOpen) {
    std::lock_guard lock(shared_->mutex);
    shared_->jackMonitor = std::move(jackMonitor);
    shared_->lossesAtOpen = lossesAtOpen;
}

void SynthAudio::watchWith(const std::shared_ptr<JackMonitor>& adopted,
                           std::shared_ptr<JackMonitor> monitor) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping || !shared_->reopenDone || shared_->jackMonitor != adopted) return;
    shared_->jackMonitor = std::move(monitor);
}

bool SynthAudio::openJack(SynthEngine& engine, std::uint64_t* lossesAtOpen) {
    const JackClientLosses::Opening opening(SteadyClock::now() + JackMonitor::CallBound);
    const bool opened = engine.openAudio("jack");
    *lossesAtOpen = opening.lossesAfter();
    return opened;
}

bool SynthAudio::lost() {
    std::lock_guard lock(shared_->mutex);
    return shared_->jackMonitor != nullptr && shared_->jackMonitor->serverGone();
}

std::shared_ptr<JackMonitor> SynthAudio::jackMonitor() {
    std::lock_guard lock(shared_->mutex);
    return shared_->jackMonitor;
}

void SynthAudio::reopen(const std::string& clientName, SynthEngine* engine) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->jackMonitor == nullptr || shared_->stopping || !shared_->reopenDone || engine == nullptr)
            return;
        shared_->reopenDone = false;
    }
    reopening_ = BoundedCall<bool>(
        [shared = shared_, clientName, engine] {
            keepReopening(shared, clientName, engine);
            return true;
        },
        blockedCallsOfCurrentServer());
}

void SynthAudio::keepReopening(const std::shared_ptr<Shared>& shared, const std::string& clientName,
                               SynthEngine* engine) {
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
    // The lost driver is left as it is, as shutdown leaves it: libjack frees its client
    // (see JackClientLosses), and its thread ended with it.
    if (lost()) engine->leaveAudioUnclosed();
    bool opened = false;
    std::uint64_t lossesAtOpen = 0;
    std::shared_ptr<JackMonitor> monitor;
    const SteadyClock::time_point giveUpAt = SteadyClock::now() + ReopenPatience;
    while (lost() && !stopping() && SteadyClock::now() < giveUpAt) {
        monitor = JackMonitor::connect(clientName + " monitor", SteadyClock::now() + ReopenConnectBound);
        if (monitor != nullptr) opened = openJack(*engine, &lossesAtOpen);
        if (opened) break;
        monitor.reset();
        std::this_thread::sleep_for(ReopenRetryGap);
    }
    std::unique_ptr<SynthEngine> orphan;
    {
        std::lock_guard lock(shared->mutex);
        orphan = std::move(shared->orphan);
        // A shutdown that has not given this reopen up closes the new driver itself.
        if (opened && orphan == nullptr) {
            shared->jackMonitor = std::move(monitor);
            shared->lossesAtOpen = lossesAtOpen;
        }
        shared->reopenDone = true;
    }
    // Given up on by a shutdown: the engine goes here, with a driver opened too late,
    // whose server answered and so lets it close unless it was lost meanwhile; the new
    // monitor after it.
    if (orphan != nullptr && opened && JackClientLosses::losses() != lossesAtOpen)
        orphan->leaveAudioUnclosed();
    orphan.reset();
}

void SynthAudio::shutdown(SteadyClock::time_point deadline, std::unique_ptr<SynthEngine> engine) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    // A reopen ends at its next step; one blocked on a server that does not answer is
    // given up on, and frees the engine itself once it returns.
    if (reopening_.valid()) reopening_.waitUntil(deadline);
    std::shared_ptr<JackMonitor> monitor;
    std::uint64_t lossesAtOpen = 0;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->reopenDone) shared_->orphan = std::move(engine);
        monitor = shared_->jackMonitor;
        lossesAtOpen = shared_->lossesAtOpen;
    }
    reopening_.abandon();
    if (engine != nullptr && monitor != nullptr) {
        if (monitor->serverGone() || JackClientLosses::losses() != lossesAtOpen) {
            // Its thread has ended with the server, and libjack frees its client.
            engine->leaveAudioUnclosed();
        } else {
            // The JACK driver's close waits on the server. Given up on, it goes on alone
            // and frees the synthesizer once it ends, since the driver's process callback
            // may render from it until then.
            if (deadline > SteadyClock::now() && !monitor->answering()) deadline = SteadyClock::now();
            callBefore(
                deadline,
                [engine = std::move(engine), lossesAtOpen]() mutable {
                    // Lost meanwhile: left unclosed, as above.
                    if (JackClientLosses::losses() != lossesAtOpen) engine->leaveAudioUnclosed();
                    engine.reset();
                    return true;
                },
                monitor->blockedCalls());
        }
    }
    engine.reset();  // no JACK driver: any other closes at once
    if (monitor != nullptr) monitor->closeBy(deadline);
}

}  // namespace zelbrin::midi
