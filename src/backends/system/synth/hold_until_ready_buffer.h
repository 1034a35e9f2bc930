// SPDX-License-Identifier: GPL-3.0-or-later
// The messages sent to the built-in synthesizer while its SoundFont loads, held until it
// is ready and then played. What is held is the state the messages leave on each
// channel, not the messages themselves: the last value of each controller, the program,
// pitch bend and channel pressure, and the notes still down, so what is held stays
// within a fixed bound however much is sent. A note let go of before then is dropped
// rather than sounded late.
// Thread-safe: the sending thread holds, the loading thread releases or discards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "midi/short_message_bytes.h"

namespace zelbrin::midi {

class HoldUntilReadyBuffer {
public:
    static constexpr int Channels = 16;
    // The most messages release hands a channel: a controller each (0..119), the
    // program, the pitch bend, the pressure and every note.
    static constexpr std::size_t MaxMessagesPerChannel = 120 + 3 + 128;

    // Gets, for each channel that any message was held for, in channel order, the
    // messages that bring a fresh channel to the state held: bank select (MSB, then
    // LSB), the other controllers by number, the program, the pitch bend, the channel
    // pressure, then the notes still down in the order they were pressed. A channel
    // whose messages left nothing to play is handed on all the same, with none.
    using Replay = std::function<void(int channel, std::span<const ShortMessageBytes> messages)>;

    // Before the release, takes message and returns true; a system message leaves
    // nothing, since the synthesizer ignores them. After the release, returns false:
    // the caller plays the message itself. After discard, takes it and forgets it.
    bool hold(const ShortMessageBytes& message);

    // Hands what is held to replay, once, and holds nothing from then on. A hold on
    // another thread waits until replay is done and then returns false, so no message
    // sent later overtakes a held one. replay must not call back into this buffer.
    void release(const Replay& replay);

    // For a load that failed: forgets what is held and takes every later message
    // without keeping it. A release after it plays nothing.
    void discard();

private:
    struct Channel {
        std::array<std::int16_t, 120> controllers;  // -1: not sent
        std::int16_t program = -1;
        std::int32_t pitchBend = -1;  // 14 bits
        std::int16_t pressure = -1;
        std::vector<std::pair<unsigned char, unsigned char>> notes;  // note, velocity; in press order
        bool used = false;                                           // any message held for it
        Channel() { controllers.fill(-1); }
    };
    enum class State { Holding, Released, Discarded };

    static void keep(Channel& channel, const ShortMessageBytes& message);
    static std::vector<ShortMessageBytes> replayOf(int channel, const Channel& state);

    std::mutex mutex_;
    State state_ = State::Holding;
    std::array<Channel, Channels> channels_;
};

}  // namespace zelbrin::midi
