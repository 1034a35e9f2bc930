// SPDX-License-Identifier: GPL-3.0-or-later
// Live playing shaped by the playing state: the pedal, the octave shift, the velocity
// steps, Esc, the channel and the two mouse options, each row a series of the piano's
// events against the exact words and device calls that reach the open device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "piano/input_player.h"
#include "piano/piano.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"

namespace zelbrin::piano {
namespace {

struct PlayCase {
    const char* name;
    // "Q+" / "Q-" (also W and [): a computer key down or up; "pedal+", "pedal-", "oct+",
    // "oct-", "vel+", "vel-", "esc": the playing keys; "press K [at Y]", "release K",
    // "glide K": the mouse on key K (Y pixels down a key 145 high); "ch N": channel N of
    // 1..16 chosen; "glide on", "position on": the options; "switch": the device closed
    // and opened again; "demo+" / "demo-": the demo lock.
    std::vector<std::string> steps;
    // What reached the device after start: words as their four bytes, and "close",
    // "open" for the device's close and open.
    std::vector<std::string> expected;
};

void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.name;
}

class Playing : public ::testing::TestWithParam<PlayCase> {
protected:
    Playing() {
        services.addPort("p");
        port.OpenMidiOut(0);
        services.clearCalls();
    }

    void run(const std::string& step) {
        std::istringstream in(step);
        std::string verb, word;
        int n = 0;
        in >> verb >> n;
        const std::pair<const char*, std::int16_t> keyCodes[] = {{"Q", 81}, {"W", 87}, {"[", 219}};
        for (const auto& [name, code] : keyCodes) {
            if (verb == std::string(name) + "+") return piano.KeyDown(code);
            if (verb == std::string(name) + "-") return piano.KeyUp(code);
        }
        const std::pair<const char*, PlayingKey> playingKeys[] = {{"oct+", PlayingKey::OctaveUp},
                                                                  {"oct-", PlayingKey::OctaveDown},
                                                                  {"vel+", PlayingKey::VelocityUp},
                                                                  {"vel-", PlayingKey::VelocityDown},
                                                                  {"esc", PlayingKey::AllNotesOff}};
        if (verb == "pedal+") return piano.PlayingKeyDown(PlayingKey::Sustain);
        if (verb == "pedal-") return piano.PlayingKeyUp(PlayingKey::Sustain);
        for (const auto& [name, key] : playingKeys) {
            if (verb == name) return piano.PlayingKeyDown(key);
        }
        const auto k = static_cast<KeyIndex>(n);
        if (verb == "press") {
            int y = 0;
            in >> word >> y;
            return piano.MouseDown(k, word == "at" ? KeyPoint{y, 145} : KeyPoint{});
        }
        if (verb == "release") return piano.MouseUp(k);
        if (verb == "glide" && step == "glide on") return piano.SetGlide(true);
        if (verb == "glide") return piano.MouseGlide(k, {70, 145});
        if (step == "position on") return piano.SetVelocityFromPosition(true);
        if (verb == "ch") return piano.SetChannel(static_cast<std::int16_t>(n - 1));
        if (verb == "switch") {
            port.OpenMidiOut(0);
            return;
        }
        if (verb == "demo+") return piano.SetDemoPlaying(true);
        if (verb == "demo-") return piano.SetDemoPlaying(false);
        ADD_FAILURE() << "no such step: " << step;
    }

    std::vector<std::string> trace() const {
        std::vector<std::string> out;
        for (const midi::RecordedCall& call : services.calls()) {
            if (call.call == midi::ServiceCall::ShortMsg) {
                char text[16];
                std::snprintf(text, sizeof text, "%02X %02X %02X %02X", call.message & 0xFF,
                              (call.message >> 8) & 0xFF, (call.message >> 16) & 0xFF, call.message >> 24);
                out.emplace_back(text);
            } else if (call.call == midi::ServiceCall::Close) {
                out.emplace_back("close");
            } else if (call.call == midi::ServiceCall::Open) {
                out.emplace_back("open");
            }
        }
        return out;
    }

    midi::RecordingMidiServices services;
    testing::RecordingPresenter presenter;
    midi::MIDI_OUT port{services, presenter};
    midi::MIDI_CMD cmd{port};
    PressedKeys keys;
    testing::CountingFocus focus;
    Piano piano{keys, focus, cmd};
};

// Faults guarded: a default that sends other bytes than before; the pedal sent twice
// by auto-repeat or left down; a held key's release sent at the new octave or channel
// (a note left sounding); the ranges' ends passed; Esc missing a note of the device's
// or the pedal; a demo sending the user's pedal or shifts; glide or position on by
// default.
TEST_P(Playing, SendsWhatTheUserPlayed) {
    for (const std::string& step : GetParam().steps) run(step);
    EXPECT_EQ(trace(), GetParam().expected);
    EXPECT_THAT(presenter.boxes, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Playing,
    ::testing::Values(
        PlayCase{"Defaults",
                 {"Q+", "Q-", "press 31", "release 31", "press 7 at 0", "release 7", "glide 9"},
                 {"90 35 7F 00", "90 35 00 00", "90 54 7F 00", "90 54 00 00", "90 3C 7F 00", "90 3C 00 00"}},
        PlayCase{"PedalOnceEachWhateverTheRepeats",
                 {"pedal+", "pedal+", "pedal+", "pedal-", "pedal-"},
                 {"B0 40 7F 00", "B0 40 00 00"}},
        PlayCase{"OctaveUpMovesKeysAndMouse",
                 {"oct+", "Q+", "Q-", "press 31", "release 31"},
                 {"90 41 7F 00", "90 41 00 00", "90 60 7F 00", "90 60 00 00"}},
        PlayCase{"AKeyHeldAcrossAShiftEndsItsOwnNote",
                 {"Q+", "oct+", "oct+", "Q-", "Q+", "Q-"},
                 {"90 35 7F 00", "90 35 00 00", "90 4D 7F 00", "90 4D 00 00"}},
        PlayCase{"TheMouseHeldAcrossAShiftEndsItsOwnNote",
                 {"press 0", "oct-", "release 0", "press 0", "release 0"},
                 {"90 35 7F 00", "90 35 00 00", "90 29 7F 00", "90 29 00 00"}},
        PlayCase{"ThreeOctavesUpAtMost",
                 {"oct+", "oct+", "oct+", "oct+", "oct+", "[+", "[-"},
                 {"90 78 7F 00", "90 78 00 00"}},
        PlayCase{"FourOctavesDownAtMost",
                 {"oct-", "oct-", "oct-", "oct-", "oct-", "Q+", "Q-"},
                 {"90 05 7F 00", "90 05 00 00"}},
        PlayCase{"VelocityStepsDownToSixteenAndStays",
                 {"vel-", "Q+", "Q-", "vel-", "vel-", "vel-", "vel-", "vel-", "vel-", "vel-", "vel-",
                  "press 0", "release 0"},
                 {"90 35 70 00", "90 35 00 00", "90 35 10 00", "90 35 00 00"}},
        PlayCase{"VelocityStaysAt127AndStepsBack",
                 {"vel+", "Q+", "Q-", "vel-", "vel-", "vel+", "Q+", "Q-"},
                 {"90 35 7F 00", "90 35 00 00", "90 35 70 00", "90 35 00 00"}},
        PlayCase{"EscWithNotesHeld",
                 {"Q+", "press 31", "esc", "release 31", "Q-"},
                 {"90 35 7F 00", "90 54 7F 00", "90 35 00 00", "90 54 00 00", "B0 40 00 00", "B0 7B 00 00",
                  "90 54 00 00", "90 35 00 00"}},
        PlayCase{
            "EscLiftsThePedal", {"pedal+", "esc", "pedal-"}, {"B0 40 7F 00", "B0 40 00 00", "B0 7B 00 00"}},
        PlayCase{"EscEndsNotesOfEveryChannel",
                 {"Q+", "ch 2", "W+", "esc"},
                 {"90 35 7F 00", "91 37 7F 00", "90 35 00 00", "91 37 00 00", "B1 40 00 00", "B1 7B 00 00"}},
        PlayCase{"ChannelThreeForAllOfIt",
                 {"ch 3", "Q+", "Q-", "press 0", "release 0", "pedal+", "pedal-", "esc"},
                 {"92 35 7F 00", "92 35 00 00", "92 35 7F 00", "92 35 00 00", "B2 40 7F 00", "B2 40 00 00",
                  "B2 40 00 00", "B2 7B 00 00"}},
        PlayCase{"HeldAcrossAChannelChangeEndsOnItsOwnChannel",
                 {"Q+", "pedal+", "ch 16", "Q-", "pedal-", "Q+", "Q-"},
                 {"90 35 7F 00", "B0 40 7F 00", "90 35 00 00", "B0 40 00 00", "9F 35 7F 00", "9F 35 00 00"}},
        PlayCase{"PedalAcrossADeviceSwitch",
                 {"pedal+", "Q+", "switch", "pedal-", "Q-"},
                 {"B0 40 7F 00", "90 35 7F 00", "90 35 00 00", "B0 40 00 00", "close", "open", "B0 40 00 00",
                  "90 35 00 00"}},
        PlayCase{
            "TheDemoLockMutesAllButThePedalsRelease",
            {"pedal+", "demo+", "pedal-", "pedal+", "oct+", "vel-", "esc", "press 3", "demo-", "Q+", "Q-"},
            {"B0 40 7F 00", "B0 40 00 00", "90 35 7F 00", "90 35 00 00"}},
        PlayCase{"GlideReleasesAndPlaysTheKeyMovedOnto",
                 {"glide on", "press 2", "glide 2", "glide 4", "glide -1", "release 2"},
                 {"90 37 7F 00", "90 37 00 00", "90 39 7F 00", "90 39 00 00"}},
        PlayCase{"GlideAcrossAShiftEndsTheHeldNote",
                 {"glide on", "press 2", "oct+", "glide 4", "release 2"},
                 {"90 37 7F 00", "90 37 00 00", "90 45 7F 00", "90 45 00 00"}},
        PlayCase{"VelocityFromTheTopToTheBottomOfAKey",
                 {"position on", "press 7 at 0", "release 7", "press 7 at 72", "release 7", "press 7 at 144",
                  "release 7", "Q+", "Q-"},
                 {"90 3C 01 00", "90 3C 00 00", "90 3C 40 00", "90 3C 00 00", "90 3C 7F 00", "90 3C 00 00",
                  "90 35 7F 00", "90 35 00 00"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VelocitySteps, GoFromLevelToLevelAndStopAtTheEnds) {
    EXPECT_EQ(steppedVelocity(127, -1), 112);
    EXPECT_EQ(steppedVelocity(16, -1), 16);
    EXPECT_EQ(steppedVelocity(127, 1), 127);
    EXPECT_EQ(steppedVelocity(100, 1), 112) << "a start-up velocity between levels";
    EXPECT_EQ(steppedVelocity(100, -1), 96);
    EXPECT_EQ(steppedVelocity(1, 1), 16);
}

// The input's notes light the key that plays them now: fault guarded, a note lit on
// the key of no shift, which then plays another note.
TEST(InputKeysAfterAShift, ShowOnTheKeyThatPlaysTheNoteNow) {
    midi::RecordingMidiServices services;
    testing::RecordingPresenter presenter;
    midi::MIDI_OUT port{services, presenter};
    PressedKeys keys;
    InputPlayer input{keys, port};
    input.setPassThrough(false);
    midi::InputEvent noteOn;
    noteOn.size = 3;
    noteOn.bytes = {0x93, 72, 100};
    input.play(noteOn);
    auto shown = [&keys] {
        std::vector<int> out;
        for (KeyIndex k = 0; k < KeyCount; ++k)
            if (keys.shown(k)) out.push_back(k);
        return out;
    };
    EXPECT_EQ(shown(), std::vector<int>{19});
    input.setOctave(1);
    EXPECT_EQ(shown(), std::vector<int>{7});
    input.setOctave(-1);
    EXPECT_EQ(shown(), std::vector<int>{31});
    input.setOctave(HighestOctave);
    EXPECT_EQ(shown(), std::vector<int>{}) << "no key plays note 72 three octaves up";
    midi::InputEvent noteOn2 = noteOn;
    noteOn2.bytes = {0x90, 89, 100};  // played by key 0 at +3
    input.play(noteOn2);
    EXPECT_EQ(shown(), std::vector<int>{0});
    midi::InputEvent noteOff = noteOn2;
    noteOff.bytes = {0x80, 89, 0};
    input.play(noteOff);
    input.setOctave(0);
    EXPECT_EQ(shown(), std::vector<int>{19});
}

}  // namespace
}  // namespace zelbrin::piano
