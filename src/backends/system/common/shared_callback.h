// SPDX-License-Identifier: GPL-3.0-or-later
// A callback that one thread sets and other threads call. Each call runs under a lock,
// so once set returns, the callback it replaced is neither running nor called again;
// a callback must therefore never call set on the same holder.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace zelbrin::midi {

template <typename... Args>
class SharedCallback {
public:
    SharedCallback() = default;
    // A copy calls what the original calls, under a lock of its own.
    SharedCallback(const SharedCallback& other) : callback_(other.get()) {}
    SharedCallback& operator=(const SharedCallback& other) {
        if (this != &other) set(other.get());
        return *this;
    }

    void set(std::function<void(Args...)> callback) {
        std::lock_guard lock(mutex_);
        callback_ = std::move(callback);
    }

    // Calls the callback, if one is set; does nothing otherwise.
    void operator()(Args... args) {
        std::lock_guard lock(mutex_);
        if (callback_) callback_(args...);
    }

private:
    std::function<void(Args...)> get() const {
        std::lock_guard lock(mutex_);
        return callback_;
    }

    mutable std::mutex mutex_;
    std::function<void(Args...)> callback_;
};

}  // namespace zelbrin::midi
