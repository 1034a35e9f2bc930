// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/input_link.h"

#include <cstring>
#include <type_traits>

namespace zelbrin::ui {

static_assert(std::is_trivially_copyable_v<midi::InputEvent>, "events are copied as bytes");

InputLink::InputLink(midi::MidiInputServices& input, piano::InputPlayer& player, QObject* parent)
    : QObject(parent), input_(input), player_(player) {
    connect(this, &InputLink::eventsQueued, this, &InputLink::onEventsQueued, Qt::QueuedConnection);
}

InputLink::~InputLink() {
    input_.setInputListener(nullptr);
}

void InputLink::listen() {
    input_.setInputListener([this](const midi::InputEvent& event) { push(event); });
}

void InputLink::push(const midi::InputEvent& event) {
    {
        std::lock_guard lock(mutex_);
        if (count_ == QueueSize) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        std::memcpy(&ring_[((head_ + count_) % QueueSize) * sizeof event], &event, sizeof event);
        ++count_;
    }
    if (!wakeQueued_.exchange(true)) emit eventsQueued();
}

bool InputLink::pop(midi::InputEvent* event) {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return false;
    std::memcpy(event, &ring_[head_ * sizeof *event], sizeof *event);
    --count_;
    head_ = count_ == 0 ? 0 : (head_ + 1) % QueueSize;
    return true;
}

void InputLink::onEventsQueued() {
    // Cleared first: what comes while these are played wakes this again.
    wakeQueued_.store(false);
    // One at a time: a box shown for one of them lets a later wake-up play the next
    // ones, and this loop goes on after them, in order.
    midi::InputEvent event;
    while (pop(&event)) player_.play(event);
}

}  // namespace zelbrin::ui
