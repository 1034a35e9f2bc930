// SPDX-License-Identifier: GPL-3.0-or-later
// What the built-in synthesizer holds while its SoundFont loads and plays once it is
// ready: which messages leave something, the order it is played in, its bound, a failed
// load, and the hand-over to the sending thread at the release.
#include "backends/system/synth/hold_until_ready_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zelbrin::midi {
namespace {

ShortMessageBytes bytes(std::uint32_t word) {
    const std::optional<ShortMessageBytes> message = decodeShortMessage(word);
    EXPECT_TRUE(message.has_value()) << std::hex << word;
    return message.value_or(ShortMessageBytes{});
}

std::uint32_t word(unsigned status, unsigned data1 = 0, unsigned data2 = 0) {
    return status | data1 << 8 | data2 << 16;
}

// "B0 07 64": the bytes the message has, no more.
std::string text(const ShortMessageBytes& message) {
    std::string out;
    for (std::size_t i = 0; i < message.size; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", message.bytes[i]);
        out += (out.empty() ? "" : " ") + std::string(byte);
    }
    return out;
}

// What release hands on, as lines: "channel 2", then the channel's messages.
std::vector<std::string> released(HoldUntilReadyBuffer& buffer) {
    std::vector<std::string> lines;
    buffer.release([&](int channel, std::span<const ShortMessageBytes> messages) {
        lines.push_back("channel " + std::to_string(channel));
        for (const ShortMessageBytes& message : messages) lines.push_back(text(message));
    });
    return lines;
}

struct HeldCase {
    const char* name;
    std::vector<std::uint32_t> sent;
    std::vector<std::string> played;
};

class HeldMessages : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldMessages, ReleasePlaysTheStateTheMessagesLeft) {
    HoldUntilReadyBuffer buffer;
    for (std::uint32_t sent : GetParam().sent) EXPECT_TRUE(buffer.hold(bytes(sent)));
    EXPECT_EQ(released(buffer), GetParam().played);
}

INSTANTIATE_TEST_SUITE_P(
    HoldUntilReadyBuffer, HeldMessages,
    ::testing::Values(
        HeldCase{"NothingSent", {}, {}},
        HeldCase{"OnlyNotesStillDownSoundReleasedByNoteOffOrVelocityZeroNot",
                 {word(0x90, 60, 100), word(0x90, 62, 80), word(0x80, 62, 64), word(0x90, 64, 70),
                  word(0x90, 64, 0)},
                 {"channel 0", "90 3C 64"}},
        HeldCase{"ANotePressedAgainSoundsOnceAtItsLastVelocityAndPlace",
                 {word(0x90, 60, 100), word(0x90, 62, 80), word(0x90, 60, 32)},
                 {"channel 0", "90 3E 50", "90 3C 20"}},
        HeldCase{"LastValuesBankFirstThenControllersProgramBendPressureNotes",
                 {word(0x90, 60, 100), word(0xE0, 0, 80), word(0xD0, 48), word(0xC0, 5), word(0xB0, 7, 100),
                  word(0xB0, 32, 3), word(0xB0, 0, 1), word(0xB0, 7, 90), word(0xB0, 1, 16), word(0xC0, 6)},
                 {"channel 0", "B0 00 01", "B0 20 03", "B0 01 10", "B0 07 5A", "C0 06", "E0 00 50", "D0 30",
                  "90 3C 64"}},
        HeldCase{"ResetAllControllersKeepsProgramAndNotes",
                 {word(0xB0, 7, 100), word(0xE0, 0, 80), word(0xD0, 48), word(0xC0, 5), word(0x90, 60, 100),
                  word(0xB0, 121, 0), word(0xB0, 10, 32)},
                 {"channel 0", "B0 0A 20", "C0 05", "90 3C 64"}},
        HeldCase{"AllNotesOffAndAllSoundOffLetGoOfTheNotesDownThen",
                 {word(0x90, 60, 100), word(0xB0, 123, 0), word(0x90, 62, 80), word(0x90, 64, 80),
                  word(0xB0, 120, 0), word(0xB0, 7, 100), word(0x90, 65, 90)},
                 {"channel 0", "B0 07 64", "90 41 5A"}},
        HeldCase{"PitchBendKeepsAllFourteenBits",
                 {word(0xE0, 0, 0), word(0xE1, 0x7F, 0x7F), word(0xE2, 0x01, 0x40)},
                 {"channel 0", "E0 00 00", "channel 1", "E1 7F 7F", "channel 2", "E2 01 40"}},
        HeldCase{"AChannelWhoseMessagesLeftNothingIsNamedEmpty",
                 {word(0x91, 60, 100), word(0x81, 60, 0), word(0xA2, 60, 16)},
                 {"channel 1", "channel 2"}},
        HeldCase{"SystemMessagesLeaveNothing", {0xF8, 0xFE, word(0xF2, 0, 1), 0xFF}, {}},
        HeldCase{
            "ChannelsKeptApartAndPlayedInChannelOrder",
            {word(0x99, 36, 100), word(0xC2, 5), word(0x92, 60, 64), word(0xB9, 7, 80), word(0x9F, 60, 1)},
            {"channel 2", "C2 05", "92 3C 40", "channel 9", "B9 07 50", "99 24 64", "channel 15",
             "9F 3C 01"}}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

TEST(HoldUntilReadyBuffer, HoldsNoMoreThanItsBoundHoweverMuchIsSent) {
    HoldUntilReadyBuffer buffer;
    // Every note, controller and value on every channel, three times over; the notes
    // of the last round pressed from the top down.
    for (unsigned round = 0; round < 3; ++round) {
        for (unsigned channel = 0; channel < HoldUntilReadyBuffer::Channels; ++channel) {
            for (unsigned note = 0; note < 128; ++note) {
                const unsigned pressed = round == 2 ? 127 - note : note;
                ASSERT_TRUE(buffer.hold(bytes(word(0x90 | channel, pressed, 1 + round))));
            }
            for (unsigned cc = 0; cc < 120; ++cc)
                ASSERT_TRUE(buffer.hold(bytes(word(0xB0 | channel, cc, round))));
            ASSERT_TRUE(buffer.hold(bytes(word(0xC0 | channel, round))));
            ASSERT_TRUE(buffer.hold(bytes(word(0xE0 | channel, round, round))));
            ASSERT_TRUE(buffer.hold(bytes(word(0xD0 | channel, round))));
        }
    }
    int channels = 0;
    buffer.release([&](int channel, std::span<const ShortMessageBytes> messages) {
        EXPECT_EQ(channel, channels++);
        ASSERT_EQ(messages.size(), HoldUntilReadyBuffer::MaxMessagesPerChannel);
        const std::span<const ShortMessageBytes> notes = messages.last(128);
        for (std::size_t i = 0; i < notes.size(); ++i)
            EXPECT_EQ(text(notes[i]), text(bytes(word(0x90 | channel, 127 - i, 3)))) << "note " << i;
        EXPECT_EQ(text(messages[0]), text(bytes(word(0xB0 | channel, 0, 2))));
    });
    EXPECT_EQ(channels, HoldUntilReadyBuffer::Channels);
}

TEST(HoldUntilReadyBuffer, AfterTheReleaseTheSenderPlaysEverythingItselfAndNothingIsPlayedTwice) {
    HoldUntilReadyBuffer buffer;
    ASSERT_TRUE(buffer.hold(bytes(word(0x90, 60, 100))));
    EXPECT_EQ(released(buffer), (std::vector<std::string>{"channel 0", "90 3C 64"}));
    EXPECT_FALSE(buffer.hold(bytes(word(0x90, 62, 100))));
    EXPECT_FALSE(buffer.hold(bytes(0xF8)));
    EXPECT_EQ(released(buffer), std::vector<std::string>{});
}

TEST(HoldUntilReadyBuffer, AFailedLoadPlaysNothingHeldBeforeOrAfter) {
    HoldUntilReadyBuffer buffer;
    ASSERT_TRUE(buffer.hold(bytes(word(0x90, 60, 100))));
    ASSERT_TRUE(buffer.hold(bytes(word(0xC0, 5))));
    buffer.discard();
    // Taken, so the caller plays nothing on a synthesizer without a SoundFont.
    EXPECT_TRUE(buffer.hold(bytes(word(0x90, 62, 100))));
    EXPECT_EQ(released(buffer), std::vector<std::string>{});
    EXPECT_TRUE(buffer.hold(bytes(word(0x90, 64, 100))));
}

// The sender goes on sending while the loader releases. Every note of every channel is
// sent once, so the held ones play in the order sent (channel, then press order), and
// all that is played, held or by the sender itself, must be exactly what was sent, in
// order: nothing lost at the hand-over, nothing sent later played ahead of a held note.
TEST(HoldUntilReadyBuffer, AMessageSentDuringTheReleaseIsNeitherLostNorPlayedAheadOfTheHeldOnes) {
    std::vector<ShortMessageBytes> sent;
    std::vector<std::string> expected;
    for (unsigned channel = 0; channel < HoldUntilReadyBuffer::Channels; ++channel) {
        for (unsigned note = 0; note < 128; ++note) {
            sent.push_back(bytes(word(0x90 | channel, note, 100)));
            expected.push_back(text(sent.back()));
        }
    }
    std::mt19937 random(20240607);
    int handOvers = 0;  // rounds where some notes were held and some played by the sender
    for (int round = 0; round < 200; ++round) {
        HoldUntilReadyBuffer buffer;
        std::mutex playedMutex;
        std::vector<std::string> played;
        auto play = [&](const ShortMessageBytes& message) {
            std::lock_guard lock(playedMutex);
            played.push_back(text(message));
        };
        const std::size_t releaseAt = random() % sent.size();
        std::atomic<bool> releasing{false};
        std::size_t heldCount = 0;
        std::thread loader([&] {
            releasing.store(true);
            buffer.release([&](int, std::span<const ShortMessageBytes> messages) {
                for (const ShortMessageBytes& message : messages) play(message);
            });
        });
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (i == releaseAt) {
                while (!releasing.load()) std::this_thread::yield();
            }
            if (buffer.hold(sent[i]))
                ++heldCount;
            else
                play(sent[i]);
        }
        loader.join();
        ASSERT_EQ(played, expected) << "round " << round << ", release at message " << releaseAt;
        if (heldCount > 0 && heldCount < sent.size()) ++handOvers;
    }
    EXPECT_GT(handOvers, 0) << "no round released while the sender was still sending";
}

}  // namespace
}  // namespace zelbrin::midi
