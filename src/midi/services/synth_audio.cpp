#include "midi/services/synth_audio.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "midi/services/jack_client_losses.h"
#include "midi/services/jack_monitor.h"
#include "midi/services/synth_engine.h"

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

// Shared with a reopen under way, which holds the engine until it ends.
struct SynthAudio::Shared {
    std::mutex mutex;  // guards everything below
    std::shared_ptr<JackMonitor> jackMonitor;
    std::uint64_t lossesAtOpen = 0;  // the JACK driver's
    bool stopping = false;           // shutdown has begun
    bool reopenDone = true;          // no reopen under way: only then does shutdown touch the engine
    bool orphaned = false;           // the reopen under way was given up on by shutdown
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

void SynthAudio::reopen(const std::string& clientName, const std::shared_ptr<SynthEngine>& engine) {
    startReopening(clientName, engine, true, SteadyClock::now() + ReopenPatience);
}

bool SynthAudio::startReopening(const std::string& clientName, const std::shared_ptr<SynthEngine>& engine,
                                bool afterLoss, SteadyClock::time_point deadline) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stopping || !shared_->reopenDone || engine == nullptr) return false;
        // A reopen after a loss needs the driver that was lost; an open, none.
        if (afterLoss != (shared_->jackMonitor != nullptr)) return false;
        shared_->reopenDone = false;
    }
    std::lock_guard calls(callsMutex_);
    reopening_ = BoundedCall<bool>(
        [shared = shared_, clientName, engine, afterLoss, deadline] {
            return keepReopening(shared, clientName, engine, afterLoss, deadline);
        },
        blockedCallsOfCurrentServer());
    return true;
}

bool SynthAudio::keepReopening(const std::shared_ptr<Shared>& shared, const std::string& clientName,
                               const std::shared_ptr<SynthEngine>& engine, bool afterLoss,
                               SteadyClock::time_point deadline) {
    const auto stopping = [&] {
        std::lock_guard lock(shared->mutex);
        return shared->stopping;
    };
    const auto lost = [&] {
        std::lock_guard lock(shared->mutex);
        return shared->jackMonitor->serverGone();
    };
    if (afterLoss) {
        const SteadyClock::time_point lossBy = SteadyClock::now() + LossNoticeWait;
        while (!lost() && !stopping() && SteadyClock::now() < lossBy) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The lost driver is left as it is, as shutdown leaves it: libjack frees its client
        // (see JackClientLosses), and its thread ended with it.
        if (lost()) engine->leaveAudioUnclosed();
    }
    bool opened = false;
    std::uint64_t lossesAtOpen = 0;
    std::shared_ptr<JackMonitor> monitor;
    for (bool first = true; (first || (afterLoss && lost())) && !stopping() && SteadyClock::now() < deadline;
         first = false) {
        const SteadyClock::time_point connectBy =
            afterLoss ? SteadyClock::now() + ReopenConnectBound : deadline;
        monitor = JackMonitor::connect(clientName + " monitor", connectBy);
        if (monitor != nullptr) opened = openJack(*engine, &lossesAtOpen);
        if (opened || !afterLoss) break;
        monitor.reset();
        std::this_thread::sleep_for(ReopenRetryGap);
    }
    if (!opened) monitor.reset();
    bool orphaned = false;
    {
        std::lock_guard lock(shared->mutex);
        orphaned = shared->orphaned;
        // A shutdown that has not given this reopen up closes the new driver itself.
        if (opened && !orphaned) {
            shared->jackMonitor = std::move(monitor);
            shared->lossesAtOpen = lossesAtOpen;
        }
        shared->reopenDone = true;
    }
    // Given up on by a shutdown: the engine goes with this call, with a driver opened too
    // late, whose server answered and so lets it close unless it was lost meanwhile; the
    // new monitor after it.
    if (orphaned && opened && JackClientLosses::losses() != lossesAtOpen) engine->leaveAudioUnclosed();
    return opened;
}

bool SynthAudio::opened() {
    std::lock_guard lock(shared_->mutex);
    return shared_->jackMonitor != nullptr || !shared_->reopenDone;
}

bool SynthAudio::open(const std::string& clientName, const std::shared_ptr<SynthEngine>& engine,
                      SteadyClock::time_point deadline) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->jackMonitor != nullptr) return !shared_->stopping;
    }
    // One under way already (given up on by an open before) is waited for instead.
    startReopening(clientName, engine, false, deadline);
    std::lock_guard calls(callsMutex_);
    if (!reopening_.valid() || !reopening_.waitUntil(deadline)) return false;
    return reopening_.take().value_or(false);
}

bool SynthAudio::close(SteadyClock::time_point deadline, const std::shared_ptr<SynthEngine>& engine) {
    std::shared_ptr<JackMonitor> monitor;
    std::uint64_t lossesAtOpen = 0;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->reopenDone) return false;
        monitor = std::move(shared_->jackMonitor);
        lossesAtOpen = shared_->lossesAtOpen;
    }
    if (monitor == nullptr) return true;
    closeDriver(deadline, engine, monitor, lossesAtOpen);
    monitor->closeBy(deadline);
    return true;
}

void SynthAudio::closeDriver(SteadyClock::time_point deadline, std::shared_ptr<SynthEngine> engine,
                             const std::shared_ptr<JackMonitor>& monitor, std::uint64_t lossesAtOpen) {
    if (engine == nullptr) return;
    if (monitor->serverGone() || JackClientLosses::losses() != lossesAtOpen) {
        // Its thread has ended with the server, and libjack frees its client.
        engine->leaveAudioUnclosed();
        return;
    }
    // The JACK driver's close waits on the server. Given up on, it goes on alone and holds
    // the synthesizer until it ends, since the driver's process callback may render from
    // it until then.
    if (deadline > SteadyClock::now() && !monitor->answering()) deadline = SteadyClock::now();
    callBefore(
        deadline,
        [engine = std::move(engine), lossesAtOpen] {
            // Lost meanwhile: left unclosed, as above.
            if (JackClientLosses::losses() != lossesAtOpen) {
                engine->leaveAudioUnclosed();
            } else {
                engine->closeAudio();
            }
            return true;
        },
        monitor->blockedCalls());
}

void SynthAudio::shutdown(SteadyClock::time_point deadline, std::shared_ptr<SynthEngine> engine) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    // A reopen ends at its next step; one blocked on a server that does not answer is
    // given up on, and lets go of the engine itself once it returns.
    {
        std::lock_guard calls(callsMutex_);
        if (reopening_.valid()) reopening_.waitUntil(deadline);
    }
    std::shared_ptr<JackMonitor> monitor;
    std::uint64_t lossesAtOpen = 0;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->reopenDone) shared_->orphaned = true;
        monitor = shared_->jackMonitor;
        lossesAtOpen = shared_->lossesAtOpen;
    }
    {
        std::lock_guard calls(callsMutex_);
        reopening_.abandon();
    }
    if (monitor != nullptr) closeDriver(deadline, std::move(engine), monitor, lossesAtOpen);
    engine.reset();  // no JACK driver: any other closes at once, unless a reopen holds it
    if (monitor != nullptr) monitor->closeBy(deadline);
}

}  // namespace zelbrin::midi
