// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI input reaching the window: the input's threads put each event into a queue
// here, and a queued signal wakes the window's thread, which alone plays them, in the
// order they came. Between two wake-ups the queue holds up to QueueSize events; what
// comes beyond that is dropped and counted. Its memory is reserved at once, since the
// input's threads must not allocate, but a page is only used once a backlog reaches it:
// the queue starts again at its front whenever it empties.
#pragma once

#include <QObject>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "midi/services/midi_input_services.h"
#include "piano/input_player.h"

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

signals:
    // Emitted on the input's threads; connected queued to onEventsQueued.
    void eventsQueued();

private:
    void push(const midi::InputEvent& event);
    bool pop(midi::InputEvent* event);
    void onEventsQueued();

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
};

}  // namespace zelbrin::ui
