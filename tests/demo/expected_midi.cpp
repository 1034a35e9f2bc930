// Prints the MIDI messages a demo sends from its start to its end, one a line in
// jack_midi_dump's notation ("b0 00 00", "c0 15", "90 41 7f"), for the end-to-end test
// to compare with what the peer received.
//   expected_midi <swanee|bird|banjo|polka>
#include <cstdio>
#include <cstring>

#include "demo/demo_player.h"
#include "demo/demo_scores.h"
#include "midi/services/recording_midi_services.h"
#include "support/headless_demo.h"
#include "support/test_doubles.h"

namespace {

using namespace zelbrin;

struct NoSleep : demo::Sleeper {
    void sleep(std::int32_t) override {}
};

}  // namespace

int main(int argc, char** argv) {
    const demo::DemoDefinition* chosen = argc == 2 ? demo::findDemo(argv[1]) : nullptr;
    if (chosen == nullptr || chosen->randomProgram) {
        std::fprintf(stderr, "usage: expected_midi <swanee|bird|banjo|polka>\n");
        return 2;
    }
    midi::RecordingMidiServices services;
    services.addPort("peer");
    testing::RecordingPresenter presenter;
    midi::MIDI_OUT port(services, presenter);
    port.OpenMidiOut(0);
    midi::MIDI_CMD cmd(port);
    piano::PressedKeys keys;
    testing::CountingFocus focus;
    piano::Piano piano(keys, focus, cmd);
    testing::HeadlessDemoHost host;
    NoSleep sleeper;
    testing::NoPump pump;
    testing::ZeroRandom random;
    demo::DemoPlayer player(keys, piano, cmd, host, sleeper, pump, random);
    services.clearCalls();
    player.RunDemo(*chosen);

    for (std::uint32_t word : services.messages()) {
        const unsigned status = word & 0xFF, data1 = (word >> 8) & 0xFF, data2 = (word >> 16) & 0xFF;
        // Program changes are two bytes long on the wire.
        if ((status & 0xF0) == 0xC0)
            std::printf("%02x %02x\n", status, data1);
        else
            std::printf("%02x %02x %02x\n", status, data1, data2);
    }
    return 0;
}
