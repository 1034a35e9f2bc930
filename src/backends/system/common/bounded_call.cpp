// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/common/bounded_call.h"

#include <system_error>
#include <thread>

namespace zelbrin::midi {

namespace {

// Sums over all servers, calls given none included: a call adds 1 when given up and takes it back
// after its late result is destroyed.
std::atomic<int> abandonedCount{0};

}  // namespace

bool abandonedBlockedCalls() {
    return abandonedCount.load(std::memory_order_acquire) > 0;
}

namespace detail {

// abandon adds its 1 under the call's mutex, so the call's thread cannot subtract first and
// neither count drops below zero.
void countAbandoned(int delta, const BlockedCallCount& server) {
    if (server != nullptr) server->fetch_add(delta, std::memory_order_acq_rel);
    abandonedCount.fetch_add(delta, std::memory_order_acq_rel);
}

bool startDetached(const std::shared_ptr<void>& keep, void (*body)(const std::shared_ptr<void>&)) {
    try {
        // The lambda's own copy of keep lets the call's state outlive its BoundedCall.
        std::thread([keep, body] { body(keep); }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace detail

}  // namespace zelbrin::midi
