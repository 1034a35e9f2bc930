// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth/synth_audio.h"

#include <chrono>
#include <thread>
#include <utility>

#include "backends/system/jack/jack_midi_client.h"
#include "backends/system/jack/jack_monitor.h"
#include "backends/system/synth_engine/synth_engine.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {

namespace {

// How long a reopen keeps trying, waits for the client each time and waits between tries.
// A restarted synchronous server that is busy letting its first clients in takes seconds
// for each activation.
constexpr auto ReopenPatience = std::chrono::seconds(20);
constexpr auto ReopenConnectBound = std::chrono::seconds(6);
constexpr auto ReopenRetryGap = std::chrono::milliseconds(500);
// How long a reopen waits for the notice that the old server shut down.
constexpr auto LossNoticeWait = std::chrono::seconds(2);

}  // namespace

// Shared with an open under way.
struct SynthAudio::Shared {
    explicit Shared(ClientSource from) : source(std::move(from)) {}
    const ClientSource source;
    std::mutex mutex;                        // guards everything below
    std::shared_ptr<JackMidiClient> client;  // the sound's, while open
    std::shared_ptr<JackMonitor> monitor;    // the server of the sound, or of the last
    bool stopping = false;                   // shutdown has begun
    bool openDone = true;                    // no open under way
};

SynthAudio::SynthAudio(ClientSource source) : shared_(std::make_shared<Shared>(std::move(source))) {}

SynthAudio::~SynthAudio() {
    shutdown(SteadyClock::now() + JackMonitor::CallBound);
}

bool SynthAudio::lost() {
    std::lock_guard lock(shared_->mutex);
    return shared_->client != nullptr && shared_->client->serverGone();
}

std::shared_ptr<JackMonitor> SynthAudio::jackMonitor() {
    std::lock_guard lock(shared_->mutex);
    return shared_->monitor;
}

void SynthAudio::reopen(std::shared_ptr<JackMonitor> monitor, const std::shared_ptr<SynthEngine>& engine) {
    startOpening(std::move(monitor), engine, true, SteadyClock::now() + ReopenPatience);
}

bool SynthAudio::startOpening(std::shared_ptr<JackMonitor> monitor,
                              const std::shared_ptr<SynthEngine>& engine, bool afterLoss,
                              SteadyClock::time_point deadline) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stopping || !shared_->openDone || engine == nullptr || shared_->source == nullptr)
            return false;
        // A reopen after a loss needs the sound that was lost; an open, none.
        if (afterLoss != (shared_->client != nullptr)) return false;
        shared_->openDone = false;
    }
    std::lock_guard calls(callsMutex_);
    opening_ =
        BoundedCall<bool>([shared = shared_, monitor = std::move(monitor), engine, afterLoss,
                           deadline] { return keepOpening(shared, monitor, engine, afterLoss, deadline); },
                          blockedCallsOfCurrentServer());
    return true;
}

bool SynthAudio::keepOpening(const std::shared_ptr<Shared>& shared, std::shared_ptr<JackMonitor> monitor,
                             const std::shared_ptr<SynthEngine>& engine, bool afterLoss,
                             SteadyClock::time_point deadline) {
    const auto stopping = [&] {
        std::lock_guard lock(shared->mutex);
        return shared->stopping;
    };
    if (afterLoss) {
        // The old client's loss is told to it a moment after the server's to the caller.
        const auto lost = [&] {
            std::lock_guard lock(shared->mutex);
            return shared->client->serverGone();
        };
        const SteadyClock::time_point lossBy = SteadyClock::now() + LossNoticeWait;
        while (!lost() && !stopping() && SteadyClock::now() < lossBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!lost()) {
            std::lock_guard lock(shared->mutex);
            shared->openDone = true;
            return false;
        }
    }
    // The engine is held by what renders it, for as long as the client's cycle may run.
    const auto render = std::make_shared<const JackMidiClient::AudioRender>(
        [engine](float* left, float* right, std::uint32_t frames) {
            engine->render(left, right, static_cast<int>(frames));
        });
    std::shared_ptr<JackMidiClient> client;
    bool opened = false;
    for (bool first = true; (first || afterLoss) && !stopping() && SteadyClock::now() < deadline;
         first = false) {
        const SteadyClock::time_point openBy = afterLoss ? SteadyClock::now() + ReopenConnectBound : deadline;
        if (shared->source(monitor, openBy, &client) == result::NoError) opened = client->openAudio(render);
        if (opened || !afterLoss) break;
        client.reset();
        std::this_thread::sleep_for(ReopenRetryGap);
    }
    std::lock_guard lock(shared->mutex);
    if (opened) {
        shared->client = client;
        shared->monitor = client->monitor();
    }
    shared->openDone = true;
    return opened;
}

bool SynthAudio::open(std::shared_ptr<JackMonitor> monitor, const std::shared_ptr<SynthEngine>& engine,
                      SteadyClock::time_point deadline) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->client != nullptr) return !shared_->stopping;
        if (monitor == nullptr && shared_->monitor != nullptr && !shared_->monitor->serverGone())
            monitor = shared_->monitor;
    }
    // One under way already (given up on by an open before) is waited for instead.
    startOpening(std::move(monitor), engine, false, deadline);
    std::lock_guard calls(callsMutex_);
    if (!opening_.valid() || !opening_.waitUntil(deadline)) return false;
    return opening_.take().value_or(false);
}

bool SynthAudio::close(SteadyClock::time_point deadline) {
    std::shared_ptr<JackMidiClient> client;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->openDone) return false;
        client = std::move(shared_->client);
    }
    if (client == nullptr || client->serverGone()) return true;
    // The ports' removal waits on the server. Given up on, it goes on alone.
    if (deadline > SteadyClock::now() && !client->monitor()->answering()) deadline = SteadyClock::now();
    callBefore(
        deadline,
        [client, deadline] {
            client->closeAudio(deadline);
            return true;
        },
        client->monitor()->blockedCalls());
    return true;
}

void SynthAudio::shutdown(SteadyClock::time_point deadline) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stopping) return;
        shared_->stopping = true;
    }
    // An open ends at its next step; one blocked on a server that does not answer is
    // given up on, and lets go of what it holds once it returns.
    std::lock_guard calls(callsMutex_);
    if (opening_.valid()) opening_.waitUntil(deadline);
    opening_.abandon();
    std::lock_guard lock(shared_->mutex);
    shared_->client.reset();
}

}  // namespace zelbrin::midi
