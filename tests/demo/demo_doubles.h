// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-ins for the demo tests: one shared timeline that the key view, the MIDI services,
// the sleep and the pump all write to, so a test sees the order of everything a step
// does; a host that records what the demo frame shows; a random source with a set draw.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "demo/demo_seams.h"
#include "midi/instruments.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"

namespace zelbrin::demo::testing {

using Timeline = std::vector<std::string>;

// The pressed state, each set of a key written to the timeline as "light k" or "unlight k".
class TimelineKeys : public piano::PressedKeys, private piano::PressedKeys::Observer {
public:
    explicit TimelineKeys(Timeline& timeline) : PressedKeys(this), timeline_(timeline) {}

private:
    void keySet(piano::KeyIndex k, bool pressed) override {
        timeline_.push_back((pressed ? "light " : "unlight ") + std::to_string(k));
    }
    Timeline& timeline_;
};

// Every accepted or refused short message as "on N", "off N", "bank B" or "program P".
class TimelineServices : public midi::RecordingMidiServices {
public:
    explicit TimelineServices(Timeline& timeline) : timeline_(timeline) {}
    midi::MidiResult shortMsg(midi::MidiOutHandle handle, std::uint32_t message) override {
        timeline_.push_back(describe(message));
        if (sendsBeforeFailure >= 0 && sends_++ >= sendsBeforeFailure) return 1;
        return RecordingMidiServices::shortMsg(handle, message);
    }
    // When not negative: that many sends are taken, and every one after them fails, as
    // on a device that has died.
    int sendsBeforeFailure = -1;
    static std::string describe(std::uint32_t message) {
        const unsigned status = message & 0xFF, data1 = (message >> 8) & 0xFF, data2 = (message >> 16) & 0xFF;
        if (status == 0x90) return (data2 ? "on " : "off ") + std::to_string(data1);
        if (status == 0xB0 && data1 == 0) return "bank " + std::to_string(data2);
        if (status == 0xC0) return "program " + std::to_string(data1);
        return "other " + std::to_string(message);
    }

private:
    Timeline& timeline_;
    int sends_ = 0;
};

class RecordingSleeper : public Sleeper {
public:
    explicit RecordingSleeper(Timeline& timeline) : timeline_(timeline) {}
    void sleep(std::int32_t ms) override {
        timeline_.push_back("sleep " + std::to_string(ms));
        totalMs += ms;
        ++calls;
    }
    std::int64_t totalMs = 0;
    int calls = 0;

private:
    Timeline& timeline_;
};

// Runs onPump(n) inside the n-th pump (1-based): where a test puts the handlers that
// would run there (a stop click, the exit).
class ScriptedPump : public EventPump {
public:
    explicit ScriptedPump(Timeline& timeline) : timeline_(timeline) {}
    void pumpEvents() override {
        timeline_.push_back("pump");
        ++count;
        if (onPump) onPump(count);
    }
    std::function<void(int)> onPump;
    int count = 0;

private:
    Timeline& timeline_;
};

class RecordingHost : public DemoHost {
public:
    explicit RecordingHost(Timeline& timeline) : timeline_(timeline) {}
    void setHelpCaption(const std::string& text) override {
        caption = text;
        timeline_.push_back("caption");
    }
    void ShowHelp() override {
        caption = "default help";
        timeline_.push_back("ShowHelp");
    }
    void setDemoMenuAvailable(bool available) override {
        menuAvailable = available;
        timeline_.push_back(available ? "menu shown" : "menu hidden");
    }
    std::string instrumentListText(int index) const override {
        return midi::InstrumentNames.at(static_cast<std::size_t>(index));
    }
    std::int16_t chosenInstrument() const override { return chosen; }
    bool exiting() const override { return exitingNow; }
    bool DemoStop() const override { return demoStop; }
    void SetDemoStop(bool stop) override { demoStop = stop; }

    std::string caption = "default help";
    // The list's program; -1 stands for no list, as when a demo is exported.
    std::int16_t chosen = -1;
    bool menuAvailable = true;
    bool exitingNow = false;
    bool demoStop = false;

private:
    Timeline& timeline_;
};

class FixedRandom : public RandomSource {
public:
    void reseedFromClock() override { ++reseeds; }
    float next() override { return draw; }
    float draw = 0.0f;
    int reseeds = 0;
};

}  // namespace zelbrin::demo::testing
