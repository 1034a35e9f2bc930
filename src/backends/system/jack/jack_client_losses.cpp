// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/jack/jack_client_losses.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "backends/system/jack/jack_wakeups.h"

namespace zelbrin::midi {

namespace {

// What libjack prints as it frees the clients left of a lost server.
constexpr const char* FreeingMessage = "clients are still allocated";
// The longest an open waits for the monitors of a lost server to hear of it: their
// notices come within moments of the first.
constexpr auto NoticeWait = std::chrono::milliseconds(500);
// How long after the last of those notices an open still waits. libjack's freeing stops
// the notification threads of the lost clients where they are, and one stopped while it
// handles a notice holds a lock of libjack's for good, which hangs every later open
// and close; RtMidi's and FluidSynth's clients tell us of no notice, but read the same
// last notices from the server as the monitors do.
constexpr auto SettleTime = std::chrono::milliseconds(150);

struct Record {
    std::timed_mutex turns;  // the opens', one at a time
    std::atomic<std::uint64_t> losses{0};
    std::mutex mutex;  // guards what follows
    std::condition_variable toldChanged;
    std::set<JackClientLosses::Watched*> watched;
    // The losses when libjack last freed the clients: those opened before have no
    // client left to hear anything.
    std::uint64_t lossesAtFreeing = 0;
    SteadyClock::time_point lastTold;
    // What keepUntilFreed holds, each with the losses when it came: a freeing that
    // counted more began after it, and freed its client.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<const void>>> kept;
};

// Never destroyed: threads left blocked in libjack at exit may still use it.
Record& record() {
    static Record* const instance = new Record;
    return *instance;
}

// The losses just after the freeing that this thread's open set off, if it did.
thread_local std::uint64_t freedByThisThread = 0;

// Lets go of what was kept before the freeing this thread's open set off, now that the
// open has returned: libjack frees the clients under the lock its opens take in turn,
// so that freeing and each before it are done, their clients' threads stopped.
void releaseFreed() {
    if (freedByThisThread == 0) return;
    std::vector<std::shared_ptr<const void>> released;
    {
        Record& r = record();
        std::lock_guard lock(r.mutex);
        auto freed = std::stable_partition(r.kept.begin(), r.kept.end(),
                                           [](const auto& held) { return held.first >= freedByThisThread; });
        for (auto it = freed; it != r.kept.end(); ++it) released.push_back(std::move(it->second));
        r.kept.erase(freed, r.kept.end());
    }
    // Destroyed here, out of the lock.
}

}  // namespace

JackClientLosses::Watched::~Watched() {
    Record& r = record();
    std::lock_guard lock(r.mutex);
    r.watched.erase(this);
    r.toldChanged.notify_all();
}

bool JackClientLosses::Watched::usable() const {
    return record().losses.load(std::memory_order_acquire) == lossesAtOpen_;
}

void JackClientLosses::Watched::noticed() {
    std::uint64_t expected = lossesAtOpen_;
    record().losses.compare_exchange_strong(expected, lossesAtOpen_ + 1, std::memory_order_acq_rel);
}

void JackClientLosses::Watched::told() {
    Record& r = record();
    std::lock_guard lock(r.mutex);
    told_ = true;
    r.lastTold = SteadyClock::now();
    r.toldChanged.notify_all();
}

JackClientLosses::Opening::Opening(SteadyClock::time_point deadline) {
    Record& r = record();
    bool heard = false;  // a monitor of ours is open on the server, and hears peers leave
    {
        std::lock_guard lock(r.mutex);
        heard = std::any_of(r.watched.begin(), r.watched.end(),
                            [](const Watched* watched) { return watched->usable(); });
    }
    if (!heard) turn_ = std::unique_lock(r.turns, deadline);
    deadline = std::min(deadline, SteadyClock::now() + NoticeWait);
    SteadyClock::time_point settled;
    {
        std::unique_lock lock(r.mutex);
        r.toldChanged.wait_until(lock, deadline, [&r] {
            const std::uint64_t losses = r.losses.load(std::memory_order_acquire);
            for (const Watched* watched : r.watched) {
                const bool lost =
                    watched->lossesAtOpen_ < losses && watched->lossesAtOpen_ >= r.lossesAtFreeing;
                if (lost && !watched->told_) return false;
            }
            return true;
        });
        if (r.losses.load(std::memory_order_acquire) != r.lossesAtFreeing)
            settled = std::min(deadline, r.lastTold + SettleTime);
    }
    std::this_thread::sleep_until(settled);
    // Any freeing that the clearing's own opens set off counts as done before this open.
    freedByThisThread = 0;
    clearStaleJackWakeups();
    releaseFreed();
    freedByThisThread = 0;
    lossesBefore_ = r.losses.load(std::memory_order_acquire);
}

JackClientLosses::Opening::~Opening() {
    releaseFreed();
}

std::uint64_t JackClientLosses::Opening::lossesAfter() const {
    return freedByThisThread != 0 ? freedByThisThread : lossesBefore_;
}

std::unique_ptr<JackClientLosses::Watched> JackClientLosses::Opening::watch() const {
    std::unique_ptr<Watched> watched(new Watched(lossesAfter()));
    Record& r = record();
    std::lock_guard lock(r.mutex);
    r.watched.insert(watched.get());
    return watched;
}

void JackClientLosses::keepUntilFreed(std::shared_ptr<const void> held) {
    if (held == nullptr) return;
    Record& r = record();
    std::lock_guard lock(r.mutex);
    r.kept.emplace_back(r.losses.load(std::memory_order_acquire), std::move(held));
}

void JackClientLosses::libjackSaid(const char* message) {
    if (message == nullptr || std::strstr(message, FreeingMessage) == nullptr) return;
    Record& r = record();
    std::lock_guard lock(r.mutex);
    const std::uint64_t losses = r.losses.fetch_add(1, std::memory_order_acq_rel) + 1;
    r.lossesAtFreeing = losses;
    freedByThisThread = losses;
    r.toldChanged.notify_all();
}

std::uint64_t JackClientLosses::losses() {
    return record().losses.load(std::memory_order_acquire);
}

}  // namespace zelbrin::midi
