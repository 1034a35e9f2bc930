// SPDX-License-Identifier: GPL-3.0-or-later
// A demo as its device receives it, without a window or a device: the real demo frame
// and steps run on a clock that the sleeps move forward instead of waiting, so every
// message carries the time the demo's sleeps put it at. It plays nothing and shows nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/demo_score.h"
#include "demo/demo_seams.h"

namespace zelbrin::demo {

struct TimedMessage {
    std::int64_t ms;     // from the demo's start: the sum of the sleeps before the send
    std::uint32_t word;  // the short-message word as the services get it
    bool operator==(const TimedMessage&) const = default;
};

struct DemoRecording {
    Tempo tempo;
    // The help caption's title and instrument lines as one line:
    // "DEMO: Beer Barrel Polka with Accordian".
    std::string title;
    std::vector<TimedMessage> messages;  // every send of the demo, in order
    std::int64_t durationMs = 0;         // the sum of all its sleeps: its last gap's end
};

// Runs demo from its start to its end as the Demo menu runs it, sending to a device of
// its own. Random Voice draws from random, reseeding it first as the menu's run does.
DemoRecording recordDemo(const DemoDefinition& demo, RandomSource& random);

}  // namespace zelbrin::demo
