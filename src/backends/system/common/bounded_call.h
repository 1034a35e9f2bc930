// SPDX-License-Identifier: GPL-3.0-or-later
// Calls into libjack and RtMidi that wait on a JACK server, bounded in time. A stalled
// server (stopped, or swapped out) answers none of them, and libjack has no time-out of
// its own: such a call runs on a thread of its own, and the caller waits for it only up
// to a deadline. A call given up on goes on alone and keeps everything it uses; what
// it returns late is destroyed on its own thread. Nothing it may still touch is freed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace zelbrin::midi {

using SteadyClock = std::chrono::steady_clock;

// Whether a call given up on is still blocked. A process that returns from main while
// one is may hang or crash in libjack's static destructors; it should end with _exit
// then, once its own work (files, settings) is done.
bool abandonedBlockedCalls();

// How many calls given up on are still blocked on one server; shared by the calls to it.
using BlockedCallCount = std::shared_ptr<std::atomic<int>>;

namespace detail {

void countAbandoned(int delta, const BlockedCallCount& server);
// Runs body(keep) on a new detached thread, which holds keep until body returns; false
// when no thread could be started.
bool startDetached(const std::shared_ptr<void>& keep, void (*body)(const std::shared_ptr<void>&));

}  // namespace detail

// One call under way on a thread of its own. Its destruction never waits: a call not
// taken by then is given up (see abandon).
template <typename T>
class BoundedCall {
public:
    BoundedCall() = default;
    // Starts call at once. When no thread can be started it runs here, unbounded.
    // server, when given, counts the call while it is given up and still blocked.
    template <typename F>
    explicit BoundedCall(F call, BlockedCallCount server = nullptr) {
        const auto state = std::make_shared<State<F>>(std::move(call), std::move(server));
        state_ = state;
        const std::shared_ptr<void> keep = state;
        if (!detail::startDetached(keep, &State<F>::run)) State<F>::run(keep);
    }
    ~BoundedCall() { abandon(); }
    BoundedCall(BoundedCall&& other) noexcept = default;
    BoundedCall& operator=(BoundedCall&& other) noexcept {
        if (this != &other) {
            abandon();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;

    // Whether a call was started and neither taken nor given up.
    bool valid() const { return state_ != nullptr; }

    // Waits until the call has returned or deadline has passed (a deadline passed
    // already only looks); true when it has returned.
    bool waitUntil(SteadyClock::time_point deadline) const {
        if (state_ == nullptr) return false;
        std::unique_lock lock(state_->mutex);
        return state_->returned.wait_until(lock, deadline, [this] { return state_->done; });
    }

    // The result of a call that has returned, which leaves this invalid; nullopt while
    // it has not (this stays valid then).
    std::optional<T> take() {
        if (state_ == nullptr) return std::nullopt;
        std::optional<T> value;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->done) return std::nullopt;
            if (state_->value) value.emplace(std::move(*state_->value));
        }
        state_.reset();
        return value;
    }

    // Gives the call up: its thread goes on alone and destroys a late result itself.
    // A result that is there already is destroyed here.
    void abandon() {
        if (state_ == nullptr) return;
        std::optional<T> finished;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->done) {
                if (state_->value) finished.emplace(std::move(*state_->value));
            } else {
                state_->abandoned = true;
                detail::countAbandoned(1, state_->server);
            }
        }
        state_.reset();
    }

private:
    struct Shared {
        explicit Shared(BlockedCallCount count) : server(std::move(count)) {}
        std::mutex mutex;
        std::condition_variable returned;
        std::optional<T> value;
        bool done = false;
        bool abandoned = false;
        const BlockedCallCount server;
    };

    template <typename F>
    struct State : Shared {
        State(F f, BlockedCallCount count) : Shared(std::move(count)), call(std::move(f)) {}
        std::optional<F> call;

        static void run(const std::shared_ptr<void>& keep) {
            auto* self = static_cast<State*>(keep.get());
            T value = (*self->call)();
            // What the call holds goes before it counts as returned: a caller that has
            // its result then finds nothing of it still at work.
            self->call.reset();
            std::unique_lock lock(self->mutex);
            if (!self->abandoned) {
                self->value.emplace(std::move(value));
                self->done = true;
                self->returned.notify_all();
                return;
            }
            lock.unlock();
            [](T late) { static_cast<void>(late); }(std::move(value));  // destroyed here, before the count
            detail::countAbandoned(-1, self->server);
        }
    };

public:
    // Waits for the call as waitUntil does, from any thread, whatever becomes of the
    // BoundedCall it came from meanwhile: taken, it still counts as returned; given up,
    // it never does.
    class Watch {
    public:
        bool waitUntil(SteadyClock::time_point deadline) const {
            if (state_ == nullptr) return false;
            std::unique_lock lock(state_->mutex);
            return state_->returned.wait_until(lock, deadline, [this] { return state_->done; });
        }

    private:
        friend class BoundedCall;
        std::shared_ptr<Shared> state_;
    };
    Watch watch() const {
        Watch watch;
        watch.state_ = state_;
        return watch;
    }

private:
    std::shared_ptr<Shared> state_;
};

template <typename F>
BoundedCall(F, BlockedCallCount = nullptr) -> BoundedCall<std::invoke_result_t<F&>>;

// Runs call on a thread of its own and waits for it until deadline: its result when it
// returned in time, nullopt when it was given up.
template <typename F>
std::optional<std::invoke_result_t<F&>> callBefore(SteadyClock::time_point deadline, F call,
                                                   BlockedCallCount server = nullptr) {
    BoundedCall<std::invoke_result_t<F&>> running(std::move(call), std::move(server));
    if (!running.waitUntil(deadline)) return std::nullopt;
    return running.take();
}

}  // namespace zelbrin::midi
