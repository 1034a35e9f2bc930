// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/ports/port_watch.h"

#include <jack/jack.h>

#include <chrono>
#include <optional>
#include <utility>

#include "backends/system/common/shared_callback.h"
#include "backends/system/jack/backend_logs.h"
#include "backends/system/jack/jack_client_losses.h"
#include "backends/system/ports/alsa_announce_watch.h"

namespace zelbrin::midi {

using namespace std::chrono_literals;

namespace {
// How often a JACK server is looked for while none runs: a server started then shows
// its ports within a second, with the list's own reading.
constexpr auto LookInterval = 250ms;

// Whether a JACK server answers a client's open. The client is not activated: a
// synchronous server on its way out lets an activation wait for seconds, and takes new
// clients meanwhile. Given up on at the bound, the probe is counted in blocked until it
// returns.
bool jackServerAnswers(const std::string& name, const BlockedCallCount& blocked) {
    const std::optional<bool> answered = callBefore(
        SteadyClock::now() + JackMonitor::CallBound,
        [name] {
            const JackClientLosses::Opening opening(SteadyClock::now() + JackMonitor::CallBound);
            jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
            if (client == nullptr) return false;
            // One whose server went meanwhile is left to libjack, which frees it.
            if (JackClientLosses::losses() == opening.lossesAfter()) jack_client_close(client);
            return true;
        },
        blocked);
    return answered.value_or(false);
}
}  // namespace

// What the notices reach: held by the monitors too, which may outlive the watch.
class PortWatch::Relay : public JackMonitor::Listener {
public:
    SharedCallback<> devicesChanged;
    SharedCallback<PortSystem, const std::string&, const std::string&, bool> connection;
    std::function<void()> serverGoneHook;  // set once, before any monitor is opened
    std::mutex hookMutex;

    void portsChanged() override { devicesChanged(); }
    void connectionChanged(const std::string& one, const std::string& other, bool connected) override {
        connection(PortSystem::Jack, one, other, connected);
    }
    void serverGone() override {
        {
            std::lock_guard lock(hookMutex);
            if (serverGoneHook) serverGoneHook();
        }
        devicesChanged();
    }
};

PortWatch::PortWatch(const std::string& clientName, bool useAlsa, bool useJack)
    : relay_(std::make_shared<Relay>()), useJack_(useJack), probeName_(clientName + " probe") {
    silenceBackendLogs();
    relay_->serverGoneHook = [this] { lookForJackServer(); };
    if (useAlsa) {
        alsa_ = AlsaAnnounceWatch::start(
            clientName, [relay = relay_] { relay->devicesChanged(); },
            [relay = relay_](const std::string& one, const std::string& other, bool connected) {
                relay->connection(PortSystem::Alsa, one, other, connected);
            });
    }
    if (useJack_) lookout_ = std::thread([this] { lookOut(); });
}

PortWatch::~PortWatch() {
    {
        std::lock_guard lock(relay_->hookMutex);
        relay_->serverGoneHook = nullptr;
    }
    relay_->devicesChanged.set(nullptr);
    relay_->connection.set(nullptr);
    alsa_.reset();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (lookout_.joinable()) lookout_.join();
}

void PortWatch::setDevicesChanged(DevicesChangedCallback callback) {
    relay_->devicesChanged.set(std::move(callback));
}

void PortWatch::setConnectionChanged(ConnectionCallback callback) {
    relay_->connection.set(std::move(callback));
}

std::shared_ptr<JackMonitor::Listener> PortWatch::jackListener() const {
    return relay_;
}

void PortWatch::lookForJackServer() {
    if (!useJack_) return;
    {
        std::lock_guard lock(mutex_);
        looking_ = true;
    }
    wake_.notify_all();
}

void PortWatch::jackServerFound() {
    std::lock_guard lock(mutex_);
    looking_ = false;
}

void PortWatch::lookOut() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait(lock, [this] { return looking_ || stopping_; });
        if (stopping_) break;
        // No probe while any call to the server, a probe or another, given up on is still
        // blocked: libjack would hold the next one up behind it.
        bool found = false;
        if (serverBlocked_->load(std::memory_order_acquire) == 0) {
            lock.unlock();
            found = jackServerAnswers(probeName_, serverBlocked_);
            lock.lock();
        }
        if (found && looking_ && !stopping_) {
            // Told once; the port list then connects and says so, or asks again.
            looking_ = false;
            lock.unlock();
            relay_->devicesChanged();
            lock.lock();
            continue;
        }
        wake_.wait_for(lock, LookInterval, [this] { return stopping_; });
    }
}

}  // namespace zelbrin::midi
