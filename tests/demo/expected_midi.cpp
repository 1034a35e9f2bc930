// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the MIDI messages a demo sends from its start to its end, one a line in
// jack_midi_dump's notation ("b0 00 00", "c0 15", "90 41 7f"), for the end-to-end test
// to compare with what the peer received. With --timed each line starts with the
// message's time in milliseconds from the demo's start (the sum of the sleeps before it),
// and a last line "end <ms>" gives the sum of all sleeps. The random demo draws from
// seed, as the program's export does with --seed.
//   expected_midi [--timed] <swanee|bird|banjo|polka>
//   expected_midi [--timed] random <seed>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/clock_random_source.h"
#include "demo/demo_scores.h"
#include "support/timed_demo_run.h"

int main(int argc, char** argv) {
    using namespace zelbrin;
    int next = 1;
    const bool timed = argc > next && std::strcmp(argv[next], "--timed") == 0;
    if (timed) ++next;
    const demo::DemoDefinition* chosen = argc > next ? demo::findDemo(argv[next++]) : nullptr;
    const bool seeded = chosen != nullptr && chosen->randomProgram;
    if (chosen == nullptr || argc != next + (seeded ? 1 : 0)) {
        std::fprintf(stderr,
                     "usage: expected_midi [--timed] <swanee|bird|banjo|polka>\n"
                     "       expected_midi [--timed] random <seed>\n");
        return 2;
    }
    demo::ClockRandomSource random(seeded ? std::strtoull(argv[next], nullptr, 10) : 0);
    const testing::TimedDemoRun run = testing::runDemoTimed(*chosen, random);

    for (const testing::TimedSend& send : run.sends) {
        const unsigned status = send.word & 0xFF, data1 = (send.word >> 8) & 0xFF,
                       data2 = (send.word >> 16) & 0xFF;
        if (timed) std::printf("%lld ", static_cast<long long>(send.ms));
        // Program changes are two bytes long on the wire.
        if ((status & 0xF0) == 0xC0)
            std::printf("%02x %02x\n", status, data1);
        else
            std::printf("%02x %02x %02x\n", status, data1, data2);
    }
    if (timed) std::printf("end %lld\n", static_cast<long long>(run.totalMs));
    return 0;
}
