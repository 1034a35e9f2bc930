#include "backends/system/synth/hold_until_ready_buffer.h"

namespace zelbrin::midi {

namespace {

constexpr unsigned char BankSelectMsb = 0;
constexpr unsigned char BankSelectLsb = 32;
constexpr unsigned char ResetAllControllers = 121;
constexpr unsigned char FirstChannelMode = 120;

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
    if (state_ == State::Holding && message.status() < 0xF0)
        keep(channels_[message.status() & 0x0F], message);
    return true;
}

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
    switch (m.status() & 0xF0) {
        case 0x80:
            letGo(m.data1());
            break;
        case 0x90:
            letGo(m.data1());
            if (m.data2() != 0) channel.notes.emplace_back(m.data1(), m.data2());  // velocity 0 is a note-off
            break;
        case 0xB0:
            if (m.data1() == ResetAllControllers) {
                channel.controllers.fill(-1);
                channel.pitchBend = -1;
                channel.pressure = -1;
            } else if (m.data1() >= FirstChannelMode) {  // all sound off, all notes off, the modes
                channel.notes.clear();
            } else {
                channel.controllers[m.data1()] = m.data2();
            }
            break;
        case 0xC0:
            channel.program = m.data1();
            break;
        case 0xD0:
            channel.pressure = m.data1();
            break;
        case 0xE0:
            channel.pitchBend = m.data1() | (m.data2() << 7);
            break;
        default:  // key pressure on a note that does not sound yet
            break;
    }
}

std::vector<ShortMessageBytes> HoldUntilReadyBuffer::replayOf(int channel, const Channel& state) {
    std::vector<ShortMessageBytes> messages;
    auto controller = [&](unsigned char cc) {
        const std::int16_t value = state.controllers[cc];
        if (value >= 0)
            messages.push_back(channelMessage(0xB0, channel, cc, static_cast<unsigned char>(value)));
    };
    // The bank is chosen before the program change that it qualifies.
    controller(BankSelectMsb);
    controller(BankSelectLsb);
    for (unsigned char cc = 0; cc < FirstChannelMode; ++cc) {
        if (cc != BankSelectMsb && cc != BankSelectLsb) controller(cc);
    }
    if (state.program >= 0)
        messages.push_back(channelMessage(0xC0, channel, static_cast<unsigned char>(state.program)));
    if (state.pitchBend >= 0) {
        messages.push_back(channelMessage(0xE0, channel, static_cast<unsigned char>(state.pitchBend & 0x7F),
                                          static_cast<unsigned char>(state.pitchBend >> 7)));
    }
    if (state.pressure >= 0)
        messages.push_back(channelMessage(0xD0, channel, static_cast<unsigned char>(state.pressure)));
    for (const auto& [note, velocity] : state.notes)
        messages.push_back(channelMessage(0x90, channel, note, velocity));
    return messages;
}

}  // namespace zelbrin::midi
