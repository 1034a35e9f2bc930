// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI input reaching the window: the input's threads put each event into a queue
// here and wake the window's thread, which alone plays them, in the order they came.
// Between two wake-ups the queue holds up to QueueSize events; what comes beyond that is
// dropped and counted. Neither the queue nor the wake allocates on the input's threads:
// the queue's memory is reserved at once (a page is only used once a backlog reaches it,
// since the queue starts again at its front whenever it empties), and the wake is one
// write to a descriptor that the window's thread watches (an eventfd; a pipe on other
// Unix systems). Where there is none (Windows, whose services have no MIDI input, or a
// process out of descriptors) a queued call wakes it, which allocates.
#pragma once

#include <QObject>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "midi/services/midi_input_services.h"
#include "piano/input_player.h"

class QSocketNotifier;

namespace zelbrin::ui {

class InputLink : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t QueueSize = 65536;

    // input and player must outlive this.
    InputLink(midi::MidiInputServices& input, piano::InputPlayer& player, QObject* parent);
    // Stops the input's calls: none is under way or comes once this returns.
    ~InputLink() override;

    // From now on what arrives is played.
    void listen();
    // Events dropped because the window's thread fell that far behind.
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
    // Whether the window's thread is playing what arrived now: what changes meanwhile is
    // the input's doing (a box one of the events brings may let other things run too).
    bool playing() const { return playing_ > 0; }

private:
    void push(const midi::InputEvent& event);
    bool pop(midi::InputEvent* event);
    // On the input's threads; async-signal-safe where a descriptor wakes.
    void wake();
    void onWoken();

    midi::MidiInputServices& input_;
    piano::InputPlayer& player_;
    std::mutex mutex_;
    // Raw storage, left untouched until written; events are copied in and out as bytes.
    std::unique_ptr<std::byte[]> ring_ =
        std::make_unique_for_overwrite<std::byte[]>(QueueSize * sizeof(midi::InputEvent));
    std::size_t head_ = 0;  // next to pop
    std::size_t count_ = 0;
    std::atomic<bool> wakeQueued_{false};
    std::atomic<std::uint64_t> dropped_{0};
    int playing_ = 0;  // the window thread's: nested plays count
    // The wake's descriptors, read end and write end (one eventfd is both); -1 for none.
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    QSocketNotifier* woken_ = nullptr;  // this object's child
};

}  // namespace zelbrin::ui
