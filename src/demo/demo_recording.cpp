// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/demo_recording.h"

#include "demo/demo_player.h"
#include "midi/instruments.h"
#include "midi/midi_cmd.h"
#include "midi/midi_out.h"
#include "piano/piano.h"

namespace zelbrin::demo {

namespace {

// One port that takes every message and notes the clock's time with it.
class CaptureServices : public midi::MidiServices {
public:
    // Keeps a reference to the running clock, not a copy of its value, so each message reads the
    // time current at its own send. The clock must outlive this object.
    explicit CaptureServices(const std::int64_t& clock) : clock_(clock) {}

    std::uint32_t getNumDevs() override { return 1; }
    midi::MidiResult getDevCaps(std::uint32_t, midi::MidiOutCaps* caps, std::uint32_t) override {
        caps->setProductName("demo recording");
        return 0;
    }
    midi::MidiResult open(midi::MidiOutHandle* handle, std::uint32_t) override {
        *handle = 1;
        return 0;
    }
    midi::MidiResult close(midi::MidiOutHandle) override { return 0; }
    midi::MidiResult shortMsg(midi::MidiOutHandle, std::uint32_t message) override {
        messages.push_back({clock_, message});
        return 0;
    }
    midi::MidiResult getErrorText(midi::MidiResult, char* text, std::uint32_t textSize) override {
        if (text != nullptr && textSize > 0) text[0] = '\0';
        return 0;
    }

    std::vector<TimedMessage> messages;

private:
    const std::int64_t& clock_;
};

struct ClockSleeper : Sleeper {
    // The sleep returns at once and only adds to the clock: after sleeps of 300 and 75 ms the next
    // message is stamped 375.
    void sleep(std::int32_t ms) override { clock += ms; }
    std::int64_t clock = 0;
};

struct NothingToPump : EventPump {
    // With no events handled between steps, no stop request can arrive during a recording, and the
    // score is played to its end.
    void pumpEvents() override {}
};

// The window's part: the stop flag, which nothing sets here, and the caption it shows.
struct RecordingHost : DemoHost {
    bool DemoStop() const override { return stop; }
    void SetDemoStop(bool s) override { stop = s; }
    void setHelpCaption(const std::string& text) override { caption = text; }
    void ShowHelp() override {}
    void setDemoMenuAvailable(bool) override {}
    // An index outside the list, negative ones included since they become huge as size_t, makes
    // at() throw instead of reading past the names.
    std::string instrumentListText(int index) const override {
        return midi::InstrumentNames.at(static_cast<std::size_t>(index));
    }
    // No list here: the file holds what the demo itself sends.
    std::int16_t chosenInstrument() const override { return -1; }
    // A true here would make RunDemo return early and cut the recording short.
    bool exiting() const override { return false; }
    bool stop = false;
    std::string caption;
};

// The capture device never fails, so no box is ever asked for.
struct NoBoxes : ErrorPresenter {
    void present(const std::string&) override {}
};

struct NoFocus : piano::KeyFocus {
    void focusFirstKey() override {}
};

// "DEMO: Polka\r\n     with Accordian\r\nCLICK HERE..." gives "DEMO: Polka with Accordian".
std::string titleOf(const std::string& caption) {
    const std::size_t firstBreak = caption.find("\r\n");
    if (firstBreak == std::string::npos) return caption;
    const std::size_t secondStart = firstBreak + 2;
    const std::size_t secondBreak = caption.find("\r\n", secondStart);
    // Without a second break secondBreak is npos; the count is then still larger than what is
    // left, and substr stops at the end of the caption.
    std::string second = caption.substr(secondStart, secondBreak - secondStart);
    // A line of nothing but spaces gives npos here, so all of it is erased and the title is the
    // first line alone.
    second.erase(0, second.find_first_not_of(' '));
    return second.empty() ? caption.substr(0, firstBreak) : caption.substr(0, firstBreak) + " " + second;
}

}  // namespace

DemoRecording recordDemo(const DemoDefinition& demo, RandomSource& random) {
    ClockSleeper sleeper;
    CaptureServices services(sleeper.clock);
    NoBoxes presenter;
    midi::MIDI_OUT port(services, presenter);
    port.OpenMidiOut(0);
    midi::MIDI_CMD cmd(port);
    piano::PressedKeys keys;
    NoFocus focus;
    piano::Piano piano(keys, focus, cmd);
    RecordingHost host;
    NothingToPump pump;
    DemoPlayer player(keys, piano, cmd, host, sleeper, pump, random);

    player.RunDemo(demo);

    DemoRecording recording;
    recording.tempo = Tempo::fromWholeNote(demo.wholeNote);
    // Read only after the run, since RunDemo sets the caption, with the drawn instrument's name
    // for Random Voice. The host's ShowHelp does nothing, so the caption is still there.
    recording.title = titleOf(host.caption);
    recording.messages = std::move(services.messages);
    recording.durationMs = sleeper.clock;
    return recording;
}

}  // namespace zelbrin::demo
