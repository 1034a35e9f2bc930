// The MIDI input reaching the window: the input's threads put each event into a queue
// here, and a queued signal wakes the window's thread, which alone plays them, in the
// order they came. Between two wake-ups the queue holds up to QueueSize events; what
// comes beyond that is dropped and counted.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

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
    std::vector<midi::InputEvent> ring_ = std::vector<midi::InputEvent>(QueueSize);
    std::size_t head_ = 0;  // next to pop
    std::size_t count_ = 0;
    std::atomic<bool> wakeQueued_{false};
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace zelbrin::ui
