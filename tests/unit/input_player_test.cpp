// SPDX-License-Identifier: GPL-3.0-or-later
// Playing what arrives at the MIDI input: which keys show pressed (and held by which
// source), what goes on to the device, what is dropped as no channel message, and the
// boxes of a device that refuses it.
#include "piano/input_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "midi/input_bytes.h"
#include "midi/services/result_codes.h"
#include "piano/piano.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"

namespace zelbrin::piano {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

midi::InputEvent message(std::initializer_list<std::uint8_t> bytes) {
    midi::InputEvent event;
    event.size = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), event.bytes.begin());
    return event;
}

midi::InputEvent sourceGone() {
    midi::InputEvent event;
    event.kind = midi::InputEvent::Kind::SourceGone;
    return event;
}

// The keys showing pressed, by index.
std::vector<int> shownKeys(const PressedKeys& keys) {
    std::vector<int> shown;
    for (KeyIndex k = 0; k < KeyCount; ++k) {
        if (keys.shown(k)) shown.push_back(k);
    }
    return shown;
}

class InputPlaying : public ::testing::Test {
protected:
    InputPlaying() {
        services.addPort("p");
        port.OpenMidiOut(0);
        services.clearCalls();
    }
    void play(std::initializer_list<std::uint8_t> bytes) { player.play(message(bytes)); }

    midi::RecordingMidiServices services;
    testing::RecordingPresenter presenter;
    midi::MIDI_OUT port{services, presenter};
    PressedKeys keys;
    InputPlayer player{keys, port};
};

struct KeyCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> messages;
    std::vector<int> shown;  // keys showing pressed afterwards
};

class InputKeys : public InputPlaying, public ::testing::WithParamInterface<KeyCase> {};

// Faults guarded: a note of the keys not shown, one outside them shown (or shown on the
// wrong key), a release in any of its forms missed, a key let go while another channel
// still holds its note, and All Notes Off reaching past its channel.
TEST_P(InputKeys, ShowWhatTheInputHolds) {
    for (const auto& bytes : GetParam().messages) {
        midi::InputEvent event;
        event.size = static_cast<std::uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), event.bytes.begin());
        player.play(event);
    }
    EXPECT_EQ(shownKeys(keys), GetParam().shown);
    for (KeyIndex k = 0; k < KeyCount; ++k) EXPECT_EQ(keys.value(k), 0) << "the piano's own value, key " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, InputKeys,
    ::testing::Values(
        KeyCase{"lowest_and_highest", {{0x90, 53, 1}, {0x9F, 84, 127}}, {0, 31}},
        KeyCase{"outside_the_keys", {{0x90, 52, 100}, {0x90, 85, 100}, {0x90, 0, 1}, {0x90, 127, 1}}, {}},
        KeyCase{"middle_c_on_any_channel", {{0x95, 60, 64}}, {7}},
        KeyCase{"note_off", {{0x90, 60, 64}, {0x80, 60, 64}}, {}},
        KeyCase{"note_on_velocity_zero", {{0x90, 60, 64}, {0x90, 60, 0}}, {}},
        KeyCase{"note_off_of_another_channel", {{0x90, 60, 64}, {0x81, 60, 0}}, {7}},
        KeyCase{"two_channels_one_lets_go", {{0x90, 60, 64}, {0x93, 60, 64}, {0x80, 60, 0}}, {7}},
        KeyCase{
            "two_channels_both_let_go", {{0x90, 60, 64}, {0x93, 60, 64}, {0x80, 60, 0}, {0x83, 60, 0}}, {}},
        KeyCase{"all_notes_off", {{0x92, 60, 64}, {0x92, 62, 64}, {0x91, 64, 64}, {0xB2, 123, 0}}, {11}},
        KeyCase{"all_sound_off", {{0x92, 60, 64}, {0x92, 84, 64}, {0xB2, 120, 0}}, {}},
        KeyCase{"other_controllers", {{0x90, 60, 64}, {0xB0, 7, 100}, {0xB0, 121, 0}, {0xB0, 64, 127}}, {7}},
        KeyCase{"program_and_pitch_bend", {{0x90, 60, 64}, {0xC0, 5}, {0xE0, 0, 64}, {0xD0, 90}}, {7}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a sender may get wrong, or send that is no channel message, each row a run of
// messages as they arrive (bytes of one message apiece) against what reaches the device
// (the faithful double refuses what the system services refuse), which keys show, and
// how many are dropped. None brings a box.
struct StreamCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> messages;
    std::vector<std::string> sent;
    std::vector<int> shown;
    std::uint64_t dropped;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class InputStreams : public InputPlaying, public ::testing::WithParamInterface<StreamCase> {};

// Faults guarded: a malformed message lighting a key though nothing sounds (90 40 F7 lit
// key 64), reaching the device and its box (90 C5 7F showed the services' "invalid
// parameter"), releasing a key, or going uncounted; a real-time byte taken for a channel
// message; a well-formed message after a malformed one lost.
TEST_P(InputStreams, OnlyWellFormedChannelMessagesPlayAndTheRestAreDroppedCounted) {
    const StreamCase& c = GetParam();
    for (const auto& bytes : c.messages) {
        midi::InputEvent event;
        event.size = static_cast<std::uint8_t>(bytes.size());
        std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 3), event.bytes.begin());
        player.play(event);
    }
    EXPECT_EQ(services.messageBytes(), c.sent);
    EXPECT_EQ(shownKeys(keys), c.shown);
    EXPECT_EQ(player.droppedMessages(), c.dropped);
    EXPECT_THAT(presenter.boxes, IsEmpty());
    for (const auto& call : services.callsOf(midi::ServiceCall::ShortMsg))
        EXPECT_EQ(call.result, 0u) << "refused: " << call.toString();
}

INSTANTIATE_TEST_SUITE_P(
    Streams, InputStreams,
    ::testing::Values(StreamCase{"velocity_over_7F", {{0x90, 0x40, 0xF7}}, {}, {}, 1},
                      StreamCase{"note_over_7F", {{0x90, 0xC5, 0x7F}}, {}, {}, 1},
                      StreamCase{"controller_value_over_7F", {{0xB0, 7, 0x80}}, {}, {}, 1},
                      StreamCase{"program_over_7F", {{0xC0, 0x85}}, {}, {}, 1},
                      StreamCase{"lone_data_byte", {{0x40}}, {}, {}, 1},
                      StreamCase{"three_data_bytes_no_status", {{60, 64, 127}}, {}, {}, 1},
                      StreamCase{
                          "running_status_is_no_status", {{0x90, 60, 64}, {62, 64}}, {"90 3C 40 00"}, {7}, 1},
                      StreamCase{"note_on_one_byte_short", {{0x90, 60}}, {}, {}, 1},
                      StreamCase{"note_on_one_byte_long", {{0x90, 60, 64, 0}}, {}, {}, 1},
                      StreamCase{"program_change_of_three", {{0xC0, 5, 0}}, {}, {}, 1},
                      StreamCase{"pitch_bend_of_two", {{0xE0, 0}}, {}, {}, 1},
                      StreamCase{"nothing", {{}}, {}, {}, 1},
                      StreamCase{"system_exclusive", {{0xF0, 0x7E, 0xF7}}, {}, {}, 1},
                      StreamCase{"system_common", {{0xF2, 0, 0}, {0xF3, 1}, {0xF6}}, {}, {}, 3},
                      StreamCase{"real_time_bytes", {{0xF8}, {0xFA}, {0xFE}, {0xFF}}, {}, {}, 4},
                      StreamCase{"real_time_byte_inside_a_note", {{0x90, 0xF8, 0x40}}, {}, {}, 1},
                      StreamCase{"malformed_note_off_lets_nothing_go",
                                 {{0x90, 60, 64}, {0x80, 60, 0x80}},
                                 {"90 3C 40 00"},
                                 {7},
                                 1},
                      StreamCase{"well_formed_around_real_time",
                                 {{0x90, 60, 64}, {0xF8}, {0x80, 60, 0}},
                                 {"90 3C 40 00", "80 3C 00 00"},
                                 {},
                                 1},
                      StreamCase{"note_on_velocity_zero_lets_go",
                                 {{0x90, 64, 100}, {0x90, 64, 0}},
                                 {"90 40 64 00", "90 40 00 00"},
                                 {},
                                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What the JACK input takes of one event: a whole channel message, or nothing.
struct EventCase {
    const char* name;
    std::vector<std::uint8_t> event;
    bool taken;
};

class InputEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(InputEvents, OnlyAWholeChannelMessageIsTaken) {
    const EventCase& c = GetParam();
    const std::optional<midi::InputEvent> taken = midi::wholeChannelMessage(c.event.data(), c.event.size());
    ASSERT_EQ(taken.has_value(), c.taken);
    if (!taken) return;
    EXPECT_EQ(taken->kind, midi::InputEvent::Kind::Message);
    EXPECT_EQ(std::vector<std::uint8_t>(taken->bytes.begin(), taken->bytes.begin() + taken->size), c.event);
}

INSTANTIATE_TEST_SUITE_P(Events, InputEvents,
                         ::testing::Values(EventCase{"NoteOn", {0x90, 0x3C, 0x64}, true},
                                           EventCase{"NoteOff", {0x8F, 0x40, 0x00}, true},
                                           EventCase{"ProgramChange", {0xC0, 0x05}, true},
                                           EventCase{"ChannelPressure", {0xD3, 0x7F}, true},
                                           EventCase{"PitchBend", {0xE0, 0x00, 0x40}, true},
                                           EventCase{"SysExNeverEnded", {0xF0, 0x7D, 0x01}, false},
                                           EventCase{"SysExWhole", {0xF0, 0x7D, 0x01, 0xF7}, false},
                                           EventCase{"Clock", {0xF8}, false},
                                           EventCase{"SongPosition", {0xF2, 0x00, 0x10}, false},
                                           EventCase{"RunningStatusData", {0x3C, 0x64}, false},
                                           EventCase{"NoteOnCutShort", {0x90, 0x3C}, false},
                                           EventCase{"NoteOnWithMore", {0x90, 0x3C, 0x64, 0x40, 0x64}, false},
                                           EventCase{"ProgramChangeWithMore", {0xC0, 0x05, 0x00}, false},
                                           EventCase{"StatusInsideData", {0x90, 0x80, 0x64}, false},
                                           EventCase{"Empty", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ALSA input's side: what RtMidi hands over of each sequencer event (bytes that may
// hold several messages, or follow a SysEx it took in parts), read as MIDI 1.0 reads a
// stream and played, each row the runs of bytes as they came against what reaches the
// device and which keys show. None brings a box.
struct ByteStreamCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> runs;
    std::vector<std::string> sent;
    std::vector<int> shown;
};

void PrintTo(const ByteStreamCase& c, std::ostream* os) {
    *os << c.name;
}

class AlsaByteStreams : public InputPlaying, public ::testing::WithParamInterface<ByteStreamCase> {};

// Faults guarded: a SysEx left open swallowing the messages after it (two notes left
// sounding and two keys lit); the controllers of one event dropped because they came
// together; a real-time byte breaking the message or SysEx it stands in; a message cut
// short by a status byte played, or its leftovers taken for data; running status carried
// from one event into the next, or past a system message.
TEST_P(AlsaByteStreams, AnyStatusButRealTimeEndsWhatCameBeforeAndEachWholeMessagePlays) {
    const ByteStreamCase& c = GetParam();
    for (const auto& run : c.runs)
        midi::forEachChannelMessage(run.data(), run.size(),
                                    [this](const midi::InputEvent& m) { player.play(m); });
    EXPECT_EQ(services.messageBytes(), c.sent);
    EXPECT_EQ(shownKeys(keys), c.shown);
    EXPECT_EQ(player.droppedMessages(), 0u) << "only whole channel messages are told";
    EXPECT_THAT(presenter.boxes, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, AlsaByteStreams,
    ::testing::Values(
        ByteStreamCase{"open_sysex_then_note_offs",
                       {{0x90, 0x3C, 0x64},
                        {0x90, 0x40, 0x64},
                        {0xF0, 0x7D, 0x01},
                        {0x80, 0x3C, 0x00},
                        {0x80, 0x40, 0x00}},
                       {"90 3C 64 00", "90 40 64 00", "80 3C 00 00", "80 40 00 00"},
                       {}},
        ByteStreamCase{"open_sysex_joined_to_the_next_event",
                       {{0x90, 0x3C, 0x64}, {0xF0, 0x7D, 0x01, 0x02, 0x80, 0x3C, 0x00}},
                       {"90 3C 64 00", "80 3C 00 00"},
                       {}},
        ByteStreamCase{"sysex_ended_by_a_system_common_message",
                       {{0xF0, 0x7D, 0x01, 0xF2, 0x00, 0x10, 0x90, 0x3C, 0x64}},
                       {"90 3C 64 00"},
                       {7}},
        ByteStreamCase{
            "whole_sysex_then_a_note", {{0xF0, 0x7E, 0x09, 0xF7, 0x90, 0x3E, 0x64}}, {"90 3E 64 00"}, {9}},
        ByteStreamCase{"real_time_inside_a_sysex",
                       {{0xF0, 0x7D, 0xF8, 0x01, 0xF7, 0x90, 0x3C, 0x64}},
                       {"90 3C 64 00"},
                       {7}},
        ByteStreamCase{
            "real_time_inside_a_note", {{0x90, 0xF8, 0x3C, 0xFE, 0x64, 0xFF}}, {"90 3C 64 00"}, {7}},
        ByteStreamCase{"lone_data_bytes", {{0x40}, {0x3C, 0x64}, {0x7F}}, {}, {}},
        ByteStreamCase{"status_where_data_belongs", {{0x90, 0xC5, 0x7F}}, {"C5 7F 00 00"}, {}},
        ByteStreamCase{"note_cut_short_by_eox", {{0x90, 0x40, 0xF7, 0x7F}}, {}, {}},
        ByteStreamCase{"running_status_within_an_event",
                       {{0x90, 0x3C, 0x64, 0x3E, 0x64, 0x3C, 0x00}},
                       {"90 3C 64 00", "90 3E 64 00", "90 3C 00 00"},
                       {9}},
        ByteStreamCase{
            "running_status_ends_with_its_event", {{0x90, 0x3C, 0x64}, {0x3E, 0x64}}, {"90 3C 64 00"}, {7}},
        ByteStreamCase{"running_status_ends_at_a_system_message",
                       {{0xC0, 0x05, 0x06, 0xF6, 0x07}},
                       {"C0 05 00 00", "C0 06 00 00"},
                       {}},
        ByteStreamCase{"fourteen_bit_controller",
                       {{0xB0, 0x07, 0x64, 0xB0, 0x27, 0x00}},
                       {"B0 07 64 00", "B0 27 00 00"},
                       {}},
        ByteStreamCase{"registered_parameter",
                       {{0xB1, 0x65, 0x00, 0xB1, 0x64, 0x00, 0xB1, 0x06, 0x0C, 0xB1, 0x26, 0x00}},
                       {"B1 65 00 00", "B1 64 00 00", "B1 06 0C 00", "B1 26 00 00"},
                       {}},
        ByteStreamCase{
            "system_messages_alone", {{0xFA}, {0xF2, 0x00, 0x10}, {0xF3, 0x01}, {0xF6}, {0xFF}}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: a message passed on changed (channel, note, velocity, length) or not at
// all, or passed on with the pass-through off.
TEST_F(InputPlaying, EveryChannelMessageGoesOnAsItCameUnlessThePassThroughIsOff) {
    play({0x93, 60, 33});
    play({0x83, 60, 7});
    play({0xC9, 42});
    play({0xDE, 99});
    play({0xE1, 0x7F, 0x40});
    play({0xAF, 61, 12});
    play({0xB4, 123, 0});
    EXPECT_THAT(services.messageBytes(),
                ElementsAre("93 3C 21 00", "83 3C 07 00", "C9 2A 00 00", "DE 63 00 00", "E1 7F 40 00",
                            "AF 3D 0C 00", "B4 7B 00 00"));
    services.clearCalls();
    player.setPassThrough(false);
    play({0x90, 60, 64});
    EXPECT_THAT(services.messages(), IsEmpty());
    EXPECT_EQ(shownKeys(keys), std::vector<int>{7}) << "the keys show the input either way";
}

// Faults guarded: a source that went away leaving its keys shown, or its notes sounding
// on the device (those outside the keys too), or note-offs sent for notes it had let go.
TEST_F(InputPlaying, ASourceThatGoesLetsGoOfItsKeysAndTurnsOffItsNotes) {
    play({0x90, 60, 64});
    play({0x91, 60, 64});
    play({0x9A, 36, 100});
    play({0x90, 62, 64});
    play({0x90, 62, 0});
    services.clearCalls();
    player.play(sourceGone());
    EXPECT_THAT(shownKeys(keys), IsEmpty());
    EXPECT_THAT(services.messageBytes(), ElementsAre("90 3C 00 00", "91 3C 00 00", "9A 24 00 00"));
    EXPECT_FALSE(player.holds(10, 36));
    EXPECT_FALSE(port.isSounding(0, 60));

    services.clearCalls();
    player.setPassThrough(false);
    play({0x90, 60, 64});
    player.play(sourceGone());
    EXPECT_THAT(shownKeys(keys), IsEmpty());
    EXPECT_THAT(services.messages(), IsEmpty());
}

// Faults guarded: a key held by the mouse (or a computer key, or the demo) and the input
// shown released when only one of them lets go; the piano's press logic taking the
// input's hold for its own (sounding nothing, or a note-off of its own).
TEST_F(InputPlaying, AKeyHeldByTheInputAndThePianoShowsPressedUntilBothLetGo) {
    testing::CountingFocus focus;
    midi::MIDI_CMD cmd(port);
    Piano piano(keys, focus, cmd);
    play({0x90, 53, 64});
    piano.MouseDown(0);
    play({0x80, 53, 0});
    EXPECT_TRUE(keys.shown(0));
    piano.MouseUp(0);
    EXPECT_FALSE(keys.shown(0));

    piano.KeyDown(81);  // Q: key 0
    play({0x90, 53, 64});
    piano.KeyUp(81);
    EXPECT_TRUE(keys.shown(0));
    EXPECT_TRUE(keys.holds(0, KeySource::MidiInput));
    EXPECT_EQ(keys.value(0), 0);
    play({0x80, 53, 0});
    EXPECT_FALSE(keys.shown(0));

    // The demo's end shows its keys released; what the input holds stays shown.
    play({0x90, 60, 64});
    keys.set(7, 1);
    keys.set(8, 1);
    for (KeyIndex k = 0; k < KeyCount; ++k) keys.set(k, 0);
    EXPECT_EQ(shownKeys(keys), std::vector<int>{7});

    // The input holding a key leaves the piano's press logic as it was: Q sounds.
    services.clearCalls();
    play({0x90, 53, 64});
    piano.KeyDown(81);
    EXPECT_THAT(services.messageBytes(), ElementsAre("90 35 40 00", "90 35 7F 00"));
}

// Fault guarded: an input streaming to no device (or a refusing one) bringing up a box
// per message; a later refusal never shown.
TEST_F(InputPlaying, ARefusedStreamShowsOneBoxUntilASendGoesThroughAgain) {
    port.CloseMidiOut();
    play({0x90, 60, 64});
    play({0x80, 60, 0});
    play({0x90, 62, 64});
    EXPECT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(shownKeys(keys), std::vector<int>{9});
    port.OpenMidiOut(0);
    play({0x80, 62, 0});
    services.failCall(midi::ServiceCall::ShortMsg, midi::result::Error, 3);
    play({0x90, 60, 64});
    play({0x90, 61, 64});
    EXPECT_EQ(presenter.boxes.size(), 2u) << "the first refusal after the open shows";
    play({0x90, 62, 64});
    play({0x90, 63, 64});
    play({0x90, 64, 64});
    EXPECT_EQ(presenter.boxes.size(), 2u);
    services.failCall(midi::ServiceCall::ShortMsg, midi::result::Error, 1);
    play({0x90, 65, 64});
    EXPECT_EQ(presenter.boxes.size(), 3u) << "a refusal after a send went through shows again";
}

// Fault guarded: a device whose port went, told by its one box, followed by another box
// for the first message of the input that then goes nowhere.
TEST_F(InputPlaying, AfterTheGoneDevicesBoxTheInputShowsNoneOfItsOwn) {
    port.CloseGoneMidiOut();
    ASSERT_EQ(presenter.boxes.size(), 1u);
    play({0x90, 60, 64});
    play({0x80, 60, 0});
    EXPECT_EQ(presenter.boxes.size(), 1u);
    EXPECT_THAT(services.messages(), ::testing::SizeIs(2)) << "still tried";
}

// Faults guarded: the sources of the pressed-state model mixing up: one source's release
// letting go of another's hold, the observer told the wrong look.
TEST(PressedKeySources, AKeyShowsPressedWhileAnySourceHoldsIt) {
    struct Seen : PressedKeys::Observer {
        void keySet(KeyIndex k, bool pressed) override {
            log.push_back(std::to_string(k) + (pressed ? "+" : "-"));
        }
        std::vector<std::string> log;
    } seen;
    PressedKeys keys(&seen);
    keys.set(3, KeySource::MidiInput, true);
    keys.set(3, 1);
    keys.set(3, KeySource::MidiInput, false);
    keys.set(3, 0);
    keys.set(4, 0);
    EXPECT_THAT(seen.log, ElementsAreArray({"3+", "3+", "3+", "3-", "4-"}));
    keys.set(5, KeySource::MidiInput, true);
    EXPECT_EQ(keys.pressedCount(), 1);
    EXPECT_EQ(keys.value(5), 0);
    EXPECT_TRUE(keys.holds(5, KeySource::MidiInput));
    EXPECT_FALSE(keys.holds(5, KeySource::Piano));
}

}  // namespace
}  // namespace zelbrin::piano
