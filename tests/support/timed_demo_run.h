// SPDX-License-Identifier: GPL-3.0-or-later
// The real demo frame and steps run headless on the recording MIDI services, with a sleep
// that moves a clock instead of waiting: every message the demo sends, with the sum of
// the sleeps before it. What the tests compare an exported demo with.
#pragma once

#include <cstdint>
#include <vector>

#include "demo/demo_player.h"
#include "support/headless_demo.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"

namespace zelbrin::testing {

struct TimedSend {
    std::int64_t ms;
    std::uint32_t word;
};

struct TimedDemoRun {
    std::vector<TimedSend> sends;
    std::int64_t totalMs = 0;  // the sum of every sleep
};

inline TimedDemoRun runDemoTimed(const demo::DemoDefinition& definition, demo::RandomSource& random) {
    struct ClockSleeper : demo::Sleeper {
        void sleep(std::int32_t ms) override { clock += ms; }
        std::int64_t clock = 0;
    };
    struct ClockedServices : midi::RecordingMidiServices {
        explicit ClockedServices(const std::int64_t& clock) : clock_(clock) {}
        midi::MidiResult shortMsg(midi::MidiOutHandle handle, std::uint32_t message) override {
            sends.push_back({clock_, message});
            return RecordingMidiServices::shortMsg(handle, message);
        }
        std::vector<TimedSend> sends;
        const std::int64_t& clock_;
    };

    ClockSleeper sleeper;
    ClockedServices services(sleeper.clock);
    services.addPort("peer");
    RecordingPresenter presenter;
    midi::MIDI_OUT port(services, presenter);
    port.OpenMidiOut(0);
    midi::MIDI_CMD cmd(port);
    piano::PressedKeys keys;
    CountingFocus focus;
    piano::Piano piano(keys, focus, cmd);
    HeadlessDemoHost host;
    NoPump pump;
    demo::DemoPlayer player(keys, piano, cmd, host, sleeper, pump, random);
    player.RunDemo(definition);
    return {services.sends, sleeper.clock};
}

}  // namespace zelbrin::testing
