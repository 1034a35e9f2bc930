// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synthesizer's sound, rendered offline by FluidSynth with the system's
// General MIDI SoundFont: pitch, note-off, instruments, banks, every channel and note,
// and what happens to messages sent before the SoundFont is ready.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "backends/system/synth/soundfont_locator.h"
#include "backends/system/system_midi_services.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {
namespace {

using namespace std::chrono_literals;

double noteFrequency(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}
double cents(double frequency, double reference) {
    return 1200.0 * std::log2(frequency / reference);
}

std::uint32_t word(unsigned status, unsigned data1, unsigned data2 = 0) {
    return status | data1 << 8 | data2 << 16;
}

// Mono sound of a window [from, from + length) in seconds.
std::vector<float> window(const std::vector<float>& sound, int rate, double from, double length) {
    const auto begin = static_cast<std::size_t>(from * rate);
    const auto end = std::min(sound.size(), static_cast<std::size_t>((from + length) * rate));
    return begin < end ? std::vector<float>(sound.begin() + static_cast<long>(begin),
                                            sound.begin() + static_cast<long>(end))
                       : std::vector<float>{};
}

double rms(const std::vector<float>& sound) {
    double sum = 0;
    for (float s : sound) sum += double{s} * s;
    return sound.empty() ? 0 : std::sqrt(sum / sound.size());
}

// Fundamental by normalized autocorrelation between 60 Hz and 2 kHz: the shortest lag
// whose peak comes within 10 % of the best one (so an octave below never wins), refined
// by a parabola through its neighbours.
double estimatePitch(const std::vector<float>& sound, int rate) {
    const int minLag = rate / 2000;
    const int maxLag = rate / 60;
    // The lags run up to maxLag + 1 (the parabola's neighbour): the sums stay inside.
    const int n = static_cast<int>(sound.size()) - maxLag - 1;
    if (n <= 0) return 0;
    std::vector<double> r(static_cast<std::size_t>(maxLag + 2), 0.0);
    double energy = 0;
    for (int i = 0; i < n; ++i)
        energy += double{sound[static_cast<std::size_t>(i)]} * sound[static_cast<std::size_t>(i)];
    if (energy <= 0) return 0;
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += double{sound[static_cast<std::size_t>(i)]} * sound[static_cast<std::size_t>(i + lag)];
        r[static_cast<std::size_t>(lag)] = sum / energy;
    }
    double best = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) best = std::max(best, r[static_cast<std::size_t>(lag)]);
    for (int lag = minLag; lag <= maxLag; ++lag) {
        const double a = r[static_cast<std::size_t>(lag - 1)];
        const double b = r[static_cast<std::size_t>(lag)];
        const double c = r[static_cast<std::size_t>(lag + 1)];
        if (b >= a && b >= c && b >= 0.9 * best) {
            const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
            return rate / (lag + shift);
        }
    }
    return 0;
}

// Amplitude of the sound's component at frequency, by a single-bin Fourier sum.
double amplitudeAt(const std::vector<float>& sound, int rate, double frequency) {
    double re = 0;
    double im = 0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        re += sound[i] * std::cos(phase);
        im += sound[i] * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(sound.size());
}

// Amplitudes of the first harmonics of f0, scaled to unit length: a timbre's print.
std::vector<double> harmonicProfile(const std::vector<float>& sound, int rate, double f0) {
    std::vector<double> profile;
    double norm = 0;
    for (int k = 1; k <= 8; ++k) {
        profile.push_back(amplitudeAt(sound, rate, k * f0));
        norm += profile.back() * profile.back();
    }
    for (double& a : profile) a /= std::sqrt(norm);
    return profile;
}

double distance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

// The synthesizer behind the mapper, rendering offline.
class OfflineSynth {
public:
    // presetsOnDemand: each preset loaded when first chosen, as the app does, or the
    // whole SoundFont at once.
    // soundFontDirs: where the SoundFont is looked for, the system's folders when empty.
    explicit OfflineSynth(bool presetsOnDemand = SynthOptions().presetsOnDemand,
                          std::vector<std::filesystem::path> soundFontDirs = {}) {
        SystemServicesOptions options;
        options.synth.offline = true;
        options.synth.presetsOnDemand = presetsOnDemand;
        options.synth.soundFontDirs = std::move(soundFontDirs);
        options.useAlsa = false;
        options.useJack = false;
        services_ = std::make_unique<SystemMidiServices>(options);
    }

    bool open() { return services_->open(&handle_, MidiMapperId) == result::NoError; }
    bool waitReady() { return services_->synth().waitUntilReady(10s); }
    MidiResult send(std::uint32_t message) { return services_->shortMsg(handle_, message); }
    void choose(unsigned bank, unsigned program) {
        EXPECT_EQ(send(word(0xB0, 0, bank)), result::NoError);
        EXPECT_EQ(send(word(0xC0, program)), result::NoError);
    }
    int rate() { return services_->synth().sampleRate(); }

    // Mono sound of the next seconds.
    std::vector<float> render(double seconds) {
        const int frames = static_cast<int>(seconds * rate());
        std::vector<float> left(static_cast<std::size_t>(frames));
        std::vector<float> right(static_cast<std::size_t>(frames));
        EXPECT_TRUE(services_->synth().renderOffline(left.data(), right.data(), frames));
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = 0.5f * (left[i] + right[i]);
        return left;
    }

    SystemMidiServices& services() { return *services_; }
    MidiOutHandle handle() const { return handle_; }

private:
    std::unique_ptr<SystemMidiServices> services_;
    MidiOutHandle handle_ = 0;
};

class SynthRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (!findGeneralMidiSoundFont(defaultSoundFontDirs()))
            GTEST_SKIP() << "no General MIDI SoundFont installed";
    }

    // The sound of one note held for a second on a fresh synthesizer.
    std::vector<float> noteSound(unsigned bank, unsigned program, unsigned note) {
        OfflineSynth synth;
        EXPECT_TRUE(synth.open());
        EXPECT_TRUE(synth.waitReady());
        synth.choose(bank, program);
        EXPECT_EQ(synth.send(word(0x90, note, 127)), result::NoError);
        EXPECT_EQ(synth.rate(), rate);
        return synth.render(1.0);
    }

    const int rate = 48000;  // the offline synthesizer's rate
};

struct PitchCase {
    unsigned program;
    unsigned note;
};

class SynthPitch : public SynthRender, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(SynthPitch, TheNoteSoundsAtItsPitchAndStopsAtItsNoteOff) {
    const PitchCase& c = GetParam();
    OfflineSynth synth;
    ASSERT_TRUE(synth.open());
    ASSERT_TRUE(synth.waitReady());
    synth.choose(0, c.program);
    ASSERT_EQ(synth.send(word(0x90, c.note, 127)), result::NoError);
    const std::vector<float> held = synth.render(0.5);
    const std::vector<float> sounding = window(held, synth.rate(), 0.1, 0.25);

    const double pitch = estimatePitch(sounding, synth.rate());
    EXPECT_NEAR(cents(pitch, noteFrequency(static_cast<int>(c.note))), 0.0, 50.0)
        << "estimated " << pitch << " Hz, want " << noteFrequency(static_cast<int>(c.note)) << " Hz";

    ASSERT_EQ(synth.send(word(0x90, c.note, 0)), result::NoError);  // note-off as the app sends it
    const std::vector<float> after = synth.render(2.0);
    const double level = rms(sounding);
    ASSERT_GT(level, 1e-3) << "the note made no sound";
    EXPECT_LT(rms(window(after, synth.rate(), 1.75, 0.25)), 0.01 * level)
        << "still sounding after its note-off";
}

INSTANTIATE_TEST_SUITE_P(PianoAndBanjo, SynthPitch,
                         ::testing::Values(PitchCase{0, 53}, PitchCase{0, 84}, PitchCase{105, 53},
                                           PitchCase{105, 84}),
                         [](const auto& info) {
                             return "program" + std::to_string(info.param.program) + "_note" +
                                    std::to_string(info.param.note);
                         });

// The other channels get their presets when first used; a channel that never had a
// program change must still sound as General MIDI says, the drum channel as drums.
TEST_F(SynthRender, ChannelsWithoutAProgramChangePlayTheirGeneralMidiDefault) {
    OfflineSynth synth;
    ASSERT_TRUE(synth.open());
    ASSERT_TRUE(synth.waitReady());
    ASSERT_EQ(synth.send(word(0x91, 53, 127)), result::NoError);  // channel 2: the piano
    const std::vector<float> piano = window(synth.render(0.6), synth.rate(), 0.1, 0.5);
    EXPECT_NEAR(cents(estimatePitch(piano, synth.rate()), noteFrequency(53)), 0.0, 50.0);
    EXPECT_LT(distance(harmonicProfile(piano, synth.rate(), noteFrequency(53)),
                       harmonicProfile(window(noteSound(0, 0, 53), rate, 0.1, 0.5), rate, noteFrequency(53))),
              0.05)
        << "channel 2 does not start on the piano";

    ASSERT_EQ(synth.send(word(0x91, 53, 0)), result::NoError);
    synth.render(2.0);
    ASSERT_EQ(synth.send(word(0x99, 38, 127)), result::NoError);  // channel 10: the snare drum
    EXPECT_GT(rms(window(synth.render(0.3), synth.rate(), 0.0, 0.3)), 1e-3) << "the drum channel is silent";
}

TEST_F(SynthRender, ProgramsSoundDifferentAndAMissingBankFallsBackToBankZero) {
    const double f0 = noteFrequency(53);
    const auto profile = [&](unsigned bank, unsigned program) {
        return harmonicProfile(window(noteSound(bank, program, 53), rate, 0.1, 0.5), rate, f0);
    };
    const std::vector<double> piano = profile(0, 0);
    const std::vector<double> banjo = profile(0, 105);
    const std::vector<double> guitar = profile(0, 24);
    EXPECT_GT(distance(piano, banjo), 0.2) << "program 105 sounds like program 0";
    EXPECT_GT(distance(piano, guitar), 0.2) << "program 24 sounds like program 0";
    // No General MIDI SoundFont has a bank 5.
    EXPECT_LT(distance(profile(5, 24), guitar), 0.02) << "bank 5 did not fall back to bank 0";
}

TEST_F(SynthRender, MessagesSentBeforeTheSoundFontIsReadyAreKeptButReleasedNotesAreDropped) {
    OfflineSynth synth;
    ASSERT_TRUE(synth.open());
    // The set-up is done once open returns; the SoundFont takes tens of milliseconds more.
    const bool early = !synth.services().synth().ready();
    synth.choose(0, 105);
    ASSERT_EQ(synth.send(word(0x90, 53, 127)), result::NoError);  // released before ready: dropped
    ASSERT_EQ(synth.send(word(0x90, 53, 0)), result::NoError);
    ASSERT_EQ(synth.send(word(0x90, 84, 127)), result::NoError);  // still held when ready: sounds
    if (!early) GTEST_SKIP() << "the SoundFont was ready before the first message";
    ASSERT_TRUE(synth.waitReady());
    const std::vector<float> sound = window(synth.render(0.6), synth.rate(), 0.1, 0.5);

    EXPECT_NEAR(cents(estimatePitch(sound, synth.rate()), noteFrequency(84)), 0.0, 50.0);
    const std::vector<double> banjo =
        harmonicProfile(window(noteSound(0, 105, 84), rate, 0.1, 0.5), rate, noteFrequency(84));
    EXPECT_LT(distance(harmonicProfile(sound, synth.rate(), noteFrequency(84)), banjo), 0.05)
        << "the program change sent before ready was lost";
    // The released note's fundamental, against the held note's.
    const double ratio = amplitudeAt(sound, synth.rate(), noteFrequency(53)) /
                         amplitudeAt(sound, synth.rate(), noteFrequency(84));
    EXPECT_LT(ratio, 0.05) << "the note released before ready sounded late";
}

TEST_F(SynthRender, BothHandlesPlayOneSynthesizerLoadedOnce) {
    OfflineSynth synth;
    ASSERT_TRUE(synth.open());
    ASSERT_TRUE(synth.waitReady());
    // Start-up's order: port 0 first, the instrument chosen there, then the mapper.
    MidiOutHandle port0 = 0;
    ASSERT_EQ(synth.services().open(&port0, 0), result::NoError);
    ASSERT_EQ(synth.services().shortMsg(port0, word(0xC0, 105)), result::NoError);
    ASSERT_EQ(synth.services().close(port0), result::NoError);
    const auto reopen = std::chrono::steady_clock::now();
    MidiOutHandle mapper = 0;
    ASSERT_EQ(synth.services().open(&mapper, MidiMapperId), result::NoError);
    EXPECT_LT(std::chrono::steady_clock::now() - reopen, 10ms)
        << "the second open loaded the SoundFont again";
    ASSERT_EQ(synth.services().shortMsg(mapper, word(0x90, 84, 127)), result::NoError);
    const std::vector<float> sound = window(synth.render(0.6), synth.rate(), 0.1, 0.5);
    const std::vector<double> banjo =
        harmonicProfile(window(noteSound(0, 105, 84), rate, 0.1, 0.5), rate, noteFrequency(84));
    EXPECT_LT(distance(harmonicProfile(sound, synth.rate(), noteFrequency(84)), banjo), 0.05)
        << "the mapper plays another synthesizer than port 0";
}

struct AnyNoteCase {
    unsigned channel;
    unsigned program;
    unsigned note;
    bool pitched;  // a melodic note inside the pitch estimate's range
};

void PrintTo(const AnyNoteCase& c, std::ostream* os) {
    *os << "channel " << c.channel << ", program " << c.program << ", note " << c.note;
}

class SynthAnyNote : public SynthRender, public ::testing::WithParamInterface<AnyNoteCase> {};

// MIDI from outside plays any channel, program and note. Faults guarded: an instrument's
// samples read only after its first notes have started (a silent or late first note),
// notes or presets the SoundFont was cut to leave out, a channel that ignores its
// program change.
TEST_P(SynthAnyNote, AProgramChangeThenANoteSoundsAtOnceAtItsPitch) {
    const AnyNoteCase& c = GetParam();
    OfflineSynth synth;
    ASSERT_TRUE(synth.open());
    ASSERT_TRUE(synth.waitReady());
    const std::vector<float> before = synth.render(0.02);
    ASSERT_EQ(synth.send(word(0xC0 | c.channel, c.program)), result::NoError);
    ASSERT_EQ(synth.send(word(0x90 | c.channel, c.note, 127)), result::NoError);
    const std::vector<float> sound = synth.render(0.5);
    EXPECT_LT(rms(before), 1e-6);
    // The first 20 ms: one period of the slowest output the synthesizer opens, and more.
    EXPECT_GT(rms(window(sound, synth.rate(), 0.0, 0.02)), 1e-4) << "no sound in the note's first 20 ms";
    EXPECT_GT(rms(sound), 1e-3) << "the note made no sound";
    if (!c.pitched) return;
    const double pitch = estimatePitch(window(sound, synth.rate(), 0.1, 0.3), synth.rate());
    EXPECT_NEAR(cents(pitch, noteFrequency(static_cast<int>(c.note))), 0.0, 50.0)
        << "estimated " << pitch << " Hz, want " << noteFrequency(static_cast<int>(c.note)) << " Hz";
}

const AnyNoteCase anyNoteCases[] = {
    // The piano's lowest and highest notes, and a channel no key plays.
    {0, 0, 21, false},
    {0, 0, 108, false},
    {1, 0, 48, true},
    // Violin above the keys, bass below them, flute on the last channel.
    {3, 40, 91, true},
    {6, 32, 40, true},
    {15, 73, 86, true},
    // The standard kit's bass drum, another kit's triangle, the last program.
    {9, 0, 36, false},
    {9, 25, 81, false},
    {12, 127, 60, false},
};

INSTANTIATE_TEST_SUITE_P(ChannelsProgramsAndNotesBeyondThePiano, SynthAnyNote,
                         ::testing::ValuesIn(anyNoteCases), [](const auto& info) {
                             return "channel" + std::to_string(info.param.channel) + "_program" +
                                    std::to_string(info.param.program) + "_note" +
                                    std::to_string(info.param.note);
                         });

struct DemandCase {
    unsigned channel;
    unsigned bank;
    unsigned program;
    std::vector<unsigned> notes;
};

void PrintTo(const DemandCase& c, std::ostream* os) {
    *os << "channel " << c.channel << ", bank " << c.bank << ", program " << c.program;
}

// A folder of this process's that holds only the system's SoundFont of that name (ctest
// runs each case as a process of its own, side by side); empty when it is not installed.
std::optional<std::filesystem::path> folderWithOnly(const std::string& name) {
    for (const std::filesystem::path& dir : defaultSoundFontDirs()) {
        std::error_code error;
        if (!std::filesystem::exists(dir / name, error)) continue;
        const std::filesystem::path folder =
            std::filesystem::path(::testing::TempDir()) / ("only-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::create_directories(folder, error);
        std::filesystem::remove(folder / name, error);
        std::filesystem::create_symlink(dir / name, folder / name, error);
        if (!error) return folder;
    }
    return std::nullopt;
}

class PresetsOnDemand : public ::testing::TestWithParam<std::tuple<const char*, DemandCase>> {};

// Faults guarded: a preset loaded on demand that lacks a zone, a modulator or a sample of
// the whole file's (a key gone silent, a layer missing, another sample sounding), a
// fallback that picks another preset than FluidSynth's over the whole file (a missing
// bank, another drum kit), a program change whose preset loads too late for the note
// after it. Both must render the same samples.
TEST_P(PresetsOnDemand, RenderAsTheWholeSoundFont) {
    const auto& [soundFont, c] = GetParam();
    const std::optional<std::filesystem::path> folder = folderWithOnly(soundFont);
    if (!folder) GTEST_SKIP() << soundFont << " is not installed";
    const auto render = [&](bool onDemand) {
        OfflineSynth synth(onDemand, {*folder});
        EXPECT_TRUE(synth.open());
        EXPECT_TRUE(synth.waitReady());
        EXPECT_EQ(synth.send(word(0xB0 | c.channel, 0, c.bank)), result::NoError);
        EXPECT_EQ(synth.send(word(0xC0 | c.channel, c.program)), result::NoError);
        std::vector<float> sound;
        for (unsigned note : c.notes) {
            EXPECT_EQ(synth.send(word(0x90 | c.channel, note, 127)), result::NoError);
            const std::vector<float> held = synth.render(0.15);
            EXPECT_EQ(synth.send(word(0x90 | c.channel, note, 0)), result::NoError);
            const std::vector<float> released = synth.render(0.05);
            sound.insert(sound.end(), held.begin(), held.end());
            sound.insert(sound.end(), released.begin(), released.end());
        }
        return sound;
    };
    const std::vector<float> onDemand = render(true);
    const std::vector<float> whole = render(false);
    ASSERT_EQ(onDemand.size(), whole.size());
    EXPECT_GT(rms(whole), 1e-3) << "the notes made no sound";
    std::size_t differing = 0;
    for (std::size_t i = 0; i < onDemand.size(); ++i) differing += onDemand[i] != whole[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "of " << onDemand.size() << " samples";
}

const DemandCase demandCases[] = {
    {0, 0, 0, {21, 53, 60, 61, 84, 108}},
    {0, 0, 24, {40, 66, 84}},
    {4, 0, 40, {55, 71, 96}},
    {0, 0, 73, {60, 79}},
    {7, 0, 105, {53, 84}},
    {0, 0, 118, {36, 53}},
    // Banks the General MIDI SoundFonts have (FluidR3's variations) and one none has.
    {2, 8, 4, {60}},
    {2, 5, 24, {60}},
    // The drum channel: the standard kit, another kit, a kit no SoundFont has.
    {9, 0, 0, {36, 38, 42, 49}},
    {9, 0, 25, {36, 38}},
    {9, 0, 99, {36, 38}},
};

INSTANTIATE_TEST_SUITE_P(ChannelsBanksAndDrums, PresetsOnDemand,
                         ::testing::Combine(::testing::Values("FluidR3_GM.sf2", "TimGM6mb.sf2"),
                                            ::testing::ValuesIn(demandCases)),
                         [](const auto& info) {
                             const DemandCase& c = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param)).substr(0, 6) + "_channel" +
                                    std::to_string(c.channel) + "_bank" + std::to_string(c.bank) +
                                    "_program" + std::to_string(c.program);
                         });

}  // namespace
}  // namespace zelbrin::midi
