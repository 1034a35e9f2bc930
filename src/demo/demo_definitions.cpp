// SPDX-License-Identifier: GPL-3.0-or-later
// The five demos as the Demo menu lists them. Instrument lines hold the text as the help
// label shows it: the label shows its text literally, so an ampersand is written once.
#include "demo/demo_scores.h"

namespace zelbrin::demo {

const std::array<DemoDefinition, DemoCount>& DemoDefinitions() {
    static const std::array<DemoDefinition, DemoCount> definitions{{
        {"swanee", "mnuSwanee", "&Swanee River", "DEMO: Swanee River", "     with String Ensemble", 1800,
         false, 49, SwaneeRiverScore()},
        {"bird", "mnuBird", "&Mocking Bird", "DEMO: Mockingbird Song", "     with Music Box & Effects", 1200,
         false, 10, MockingBirdScore()},
        {"banjo", "mnuBanjo", "&Dueling Banjos", "DEMO: Dueling Banjos", "     with Banjo & Guitar", 1500,
         false, 105, DuelingBanjosScore()},
        {"polka", "mnuPolka", "&Polka", "DEMO: Beer Barrel Polka", "     with Accordian", 1500, false, 21,
         PolkaScore()},
        {"random", "mnuRandom", "&Random Voice", "DEMO: Beer Barrel Polka", "     with ", 1500, true, 0,
         PolkaScore()},
    }};
    return definitions;
}

const DemoDefinition* findDemo(std::string_view name) {
    for (const DemoDefinition& demo : DemoDefinitions()) {
        if (name == demo.name) return &demo;
    }
    return nullptr;
}

}  // namespace zelbrin::demo
