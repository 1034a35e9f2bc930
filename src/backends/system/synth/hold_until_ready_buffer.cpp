// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth/hold_until_ready_buffer.h"

#include "midi/midi_bytes.h"

namespace zelbrin::midi {

namespace {

// 120..127: the channel mode messages (all sound off, reset, all notes off, the modes).
constexpr unsigned char FirstChannelMode = controller::AllSoundOff;

// Builds a two-byte message, with the third byte only padding. The channel must be 0 to 15 so that
// it fits in the low four bits of the status: 0xC0 with channel 3 gives 0xC3.
ShortMessageBytes channelMessage(unsigned char kind, int channel, unsigned char data1) {
    return {{static_cast<unsigned char>(kind | channel), data1, 0}, 2};
}

ShortMessageBytes channelMessage(unsigned char kind, int channel, unsigned char data1, unsigned char data2) {
    return {{static_cast<unsigned char>(kind | channel), data1, data2}, 3};
}

}  // namespace

bool HoldUntilReadyBuffer::hold(const ShortMessageBytes& message) {
    std::lock_guard lock(mutex_);
    if (state_ == State::Released) return false;
    // System messages carry no channel, so masking one would file it under an unrelated channel:
    // 0xF8 would land on channel 8.
    if (state_ == State::Holding && message.status() < status::System)
        keep(channels_[message.status() & status::ChannelMask], message);
    return true;
}

// The lock is held across every replay call, and the state changes only after the last one. If
// replay throws, the channels already handed on are empty and the buffer is still holding, so
// another release starts again with the channel that failed.
void HoldUntilReadyBuffer::release(const Replay& replay) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Holding) return;
    for (int channel = 0; channel < Channels; ++channel) {
        Channel& state = channels_[static_cast<std::size_t>(channel)];
        if (!state.used) continue;
        const std::vector<ShortMessageBytes> messages = replayOf(channel, state);
        replay(channel, messages);
        state = Channel();
    }
    state_ = State::Released;
}

void HoldUntilReadyBuffer::discard() {
    std::lock_guard lock(mutex_);
    if (state_ != State::Holding) return;
    channels_.fill(Channel());
    state_ = State::Discarded;
}

void HoldUntilReadyBuffer::keep(Channel& channel, const ShortMessageBytes& m) {
    channel.used = true;
    auto letGo = [&](unsigned char note) {
        std::erase_if(channel.notes, [note](const auto& held) { return held.first == note; });
    };
    switch (m.status() & status::KindMask) {
        case status::NoteOff:
            letGo(m.data1());
            break;
        case status::NoteOn:
            // A key pressed again moves to the end of the press order with its new velocity. This
            // also keeps one entry per key, so the list cannot outgrow the 128 keys.
            letGo(m.data1());
            if (m.data2() != 0) channel.notes.emplace_back(m.data1(), m.data2());  // velocity 0 is a note-off
            break;
        case status::ControlChange:
            // Must be tested before the range check below: this controller is itself a channel
            // mode message and would otherwise clear the notes. Notes and program outlast a reset.
            if (m.data1() == controller::ResetAllControllers) {
                channel.controllers.fill(-1);
                channel.pitchBend = -1;
                channel.pressure = -1;
            } else if (m.data1() >= FirstChannelMode) {  // all sound off, all notes off, the modes
                channel.notes.clear();
            } else {
                // The branches above have taken everything from 120 up, so the index stays within
                // the 120 entries.
                channel.controllers[m.data1()] = m.data2();
            }
            break;
        case status::ProgramChange:
            channel.program = m.data1();
            break;
        case status::ChannelPressure:
            channel.pressure = m.data1();
            break;
        case status::PitchBend:
            // The low seven bits come first: data bytes 0x00 and 0x40 give 64 * 128 = 8192, the
            // centre position.
            channel.pitchBend = m.data1() | (m.data2() << 7);
            break;
        default:  // key pressure on a note that does not sound yet
            break;
    }
}

std::vector<ShortMessageBytes> HoldUntilReadyBuffer::replayOf(int channel, const Channel& state) {
    std::vector<ShortMessageBytes> messages;
    auto resendController = [&](unsigned char cc) {
        const std::int16_t value = state.controllers[cc];
        // Zero is a value that was sent and is sent again; only -1 means there is nothing to send.
        if (value >= 0)
            messages.push_back(
                channelMessage(status::ControlChange, channel, cc, static_cast<unsigned char>(value)));
    };
    // The bank is chosen before the program change that it qualifies.
    resendController(controller::BankSelect);
    resendController(controller::BankSelectLsb);
    for (unsigned char cc = 0; cc < FirstChannelMode; ++cc) {
        if (cc != controller::BankSelect && cc != controller::BankSelectLsb) resendController(cc);
    }
    if (state.program >= 0)
        messages.push_back(
            channelMessage(status::ProgramChange, channel, static_cast<unsigned char>(state.program)));
    if (state.pitchBend >= 0) {
        messages.push_back(channelMessage(status::PitchBend, channel,
                                          static_cast<unsigned char>(state.pitchBend & 0x7F),
                                          static_cast<unsigned char>(state.pitchBend >> 7)));
    }
    if (state.pressure >= 0)
        messages.push_back(
            channelMessage(status::ChannelPressure, channel, static_cast<unsigned char>(state.pressure)));
    // Notes go last so that they start with the program, controllers and bend already in place.
    for (const auto& [note, velocity] : state.notes)
        messages.push_back(channelMessage(status::NoteOn, channel, note, velocity));
    return messages;
}

}  // namespace zelbrin::midi
