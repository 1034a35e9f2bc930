// The cut SoundFont on small SoundFonts built here, zone by zone: what is kept, that the
// file's own bytes (the samples) are served unchanged, and that a file it cannot read
// safely is refused, so that the synthesizer loads it whole. How the cut sounds against
// the whole SoundFont is in synth_render_test.cpp.
#include "midi/services/soundfont_subset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zelbrin::midi {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

void put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}
void put32(Bytes& out, std::size_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
void name(Bytes& out, const std::string& text) {
    std::string padded = text;
    padded.resize(20, '\0');
    out.insert(out.end(), padded.begin(), padded.end());
}
Bytes chunk(const char* id, const Bytes& body) {
    Bytes out(id, id + 4);
    put32(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
Bytes list(const char* type, const std::vector<Bytes>& chunks) {
    Bytes body(type, type + 4);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    return chunk("LIST", body);
}

constexpr unsigned KeyRange = 43, Instrument = 41, SampleId = 53, Pan = 17;

struct Zone {
    int low = -1, high = -1;  // no key range when low < 0
    int target = -1;          // instrument or sample; none for a global zone
    unsigned pan = 0;         // one more generator, to tell zones apart
};
struct Header {
    std::string name;
    unsigned program = 0, bank = 0;
    std::vector<Zone> zones;
};

// A SoundFont with the given presets and instruments, one sample of 64 frames.
struct Builder {
    std::vector<Header> presets, instruments;

    Bytes side(const std::vector<Header>& headers, bool presetSide, Bytes& bags, Bytes& mods,
               Bytes& gens) const {
        Bytes out;
        unsigned bag = 0, gen = 0;
        for (const Header& h : headers) {
            name(out, h.name);
            if (presetSide) {
                put16(out, h.program);
                put16(out, h.bank);
            }
            put16(out, bag);
            if (presetSide) out.resize(out.size() + 12, 0);
            for (const Zone& z : h.zones) {
                put16(bags, gen);
                put16(bags, 0);
                ++bag;
                if (z.low >= 0) {
                    put16(gens, KeyRange);
                    gens.push_back(static_cast<unsigned char>(z.low));
                    gens.push_back(static_cast<unsigned char>(z.high));
                    ++gen;
                }
                put16(gens, Pan);
                put16(gens, z.pan);
                ++gen;
                if (z.target >= 0) {
                    put16(gens, presetSide ? Instrument : SampleId);
                    put16(gens, static_cast<unsigned>(z.target));
                    ++gen;
                }
            }
        }
        name(out, presetSide ? "EOP" : "EOI");
        if (presetSide) out.resize(out.size() + 4, 0);
        put16(out, bag);
        if (presetSide) out.resize(out.size() + 12, 0);
        put16(bags, gen);
        put16(bags, 0);
        mods.resize(mods.size() + 10, 0);
        gens.resize(gens.size() + 4, 0);
        return out;
    }

    Bytes file() const {
        Bytes pbag, pmod, pgen, ibag, imod, igen;
        const Bytes phdr = side(presets, true, pbag, pmod, pgen);
        const Bytes inst = side(instruments, false, ibag, imod, igen);
        Bytes shdr;
        name(shdr, "sample");
        for (unsigned v : {0u, 64u, 8u, 56u, 48000u}) put32(shdr, v);
        shdr.insert(shdr.end(), {60, 0});
        put16(shdr, 0);
        put16(shdr, 1);
        name(shdr, "EOS");
        shdr.resize(shdr.size() + 26, 0);
        Bytes samples;
        for (int i = 0; i < 64 + 46; ++i) put16(samples, static_cast<unsigned>(i * 397));
        const Bytes body = list("INFO", {chunk("ifil", {2, 0, 1, 0})});
        Bytes riff{'s', 'f', 'b', 'k'};
        for (const Bytes& part :
             {body, list("sdta", {chunk("smpl", samples)}),
              list("pdta", {chunk("phdr", phdr), chunk("pbag", pbag), chunk("pmod", pmod),
                            chunk("pgen", pgen), chunk("inst", inst), chunk("ibag", ibag),
                            chunk("imod", imod), chunk("igen", igen), chunk("shdr", shdr)})})
            riff.insert(riff.end(), part.begin(), part.end());
        return chunk("RIFF", riff);
    }
};

class SoundFontSubsetTest : public ::testing::Test {
protected:
    ~SoundFontSubsetTest() override {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    const fs::path& write(const Bytes& bytes) {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path_;
    }
    Bytes readAll(const SoundFontSubset& subset) {
        Bytes out(subset.size());
        std::FILE* file = std::fopen(path_.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        EXPECT_TRUE(subset.read(file, 0, out.data(), out.size()));
        std::fclose(file);
        return out;
    }

    fs::path path_ = fs::temp_directory_path() / ("zelbrin-subset-" + std::to_string(getpid()) + ".sf2");
};

// Two melodic presets, a variation bank, the standard drum kit and another kit. The
// piano's zones lie below, across and above the played notes 53..84; the drum kit shares
// an instrument with the organ.
Builder generalMidi() {
    Builder b;
    b.instruments = {
        {"piano", 0, 0, {{-1, -1, -1, 1}, {0, 40, 0, 2}, {41, 60, 0, 3}, {61, 127, 0, 4}, {90, 127, 0, 5}}},
        {"organ", 0, 0, {{20, 30, 0, 6}, {54, 54, 0, 7}}},
        {"variation", 0, 0, {{0, 127, 0, 8}}},
        {"kit", 0, 0, {{27, 40, 0, 9}, {41, 87, 0, 10}}},
        {"other kit", 0, 0, {{27, 87, 0, 11}}},
    };
    b.presets = {
        {"Piano", 0, 0, {{-1, -1, -1, 12}, {0, 52, 0, 13}, {53, 127, 0, 14}}},
        {"Organ", 16, 0, {{0, 127, 1, 15}}},
        {"Piano 2", 0, 8, {{0, 127, 2, 16}}},
        {"Standard", 0, 128, {{0, 127, 3, 17}, {0, 127, 1, 18}}},
        {"Room", 8, 128, {{0, 127, 4, 19}}},
    };
    return b;
}

TEST_F(SoundFontSubsetTest, KeepsBankZeroWithinThePlayedNotesAndTheStandardKitWhole) {
    const std::optional<SoundFontSubset> subset = SoundFontSubset::of(write(generalMidi().file()), {53, 84});
    ASSERT_TRUE(subset);
    EXPECT_EQ(subset->original().presets, 5);
    EXPECT_EQ(subset->original().presetZones, 8);
    EXPECT_EQ(subset->original().instruments, 5);
    EXPECT_EQ(subset->original().instrumentZones, 11);
    // Piano: its global zone and the zone of 53..127; Organ; Standard with both zones.
    EXPECT_EQ(subset->kept().presets, 3);
    EXPECT_EQ(subset->kept().presetZones, 2 + 1 + 2);
    // piano: global, 41..60, 61..127 (0..40 and 90..127 reach no played note); organ
    // whole for the kit; kit whole.
    EXPECT_EQ(subset->kept().instruments, 3);
    EXPECT_EQ(subset->kept().instrumentZones, 3 + 2 + 2);

    // The cut reads as a SoundFont of its own and cuts no further.
    const Bytes cut = readAll(*subset);
    const fs::path original = path_;
    path_ = fs::temp_directory_path() / ("zelbrin-subset-again-" + std::to_string(getpid()) + ".sf2");
    const std::optional<SoundFontSubset> again = SoundFontSubset::of(write(cut), {53, 84});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->original().presets, 3);
    EXPECT_EQ(again->original().instrumentZones, 7);
    EXPECT_EQ(again->kept().instrumentZones, 7);
    fs::remove(original);
}

TEST_F(SoundFontSubsetTest, TheBytesBeforeThePresetDataAreTheFilesAndTheSizesAddUp) {
    const Bytes file = generalMidi().file();
    const std::optional<SoundFontSubset> subset = SoundFontSubset::of(write(file), {53, 84});
    ASSERT_TRUE(subset);
    const Bytes cut = readAll(*subset);
    ASSERT_LT(cut.size(), file.size());
    std::size_t riffSize = 0;
    for (int i = 0; i < 4; ++i) riffSize |= std::size_t{cut[4 + static_cast<std::size_t>(i)]} << (8 * i);
    EXPECT_EQ(riffSize + 8, cut.size());
    const auto pdta = std::search(file.begin(), file.end(), std::begin("pdta"), std::end("pdta") - 1);
    const auto before = static_cast<std::size_t>(pdta - file.begin()) - 8;
    EXPECT_TRUE(std::equal(file.begin() + 8, file.begin() + static_cast<long>(before), cut.begin() + 8))
        << "the samples moved or changed";

    // Reads of any part, across the boundaries, match the whole read.
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    for (std::size_t from : {0ul, 6ul, before - 3, before, cut.size() - 5}) {
        Bytes part(5);
        ASSERT_TRUE(subset->read(f, from, part.data(), part.size())) << from;
        EXPECT_TRUE(std::equal(part.begin(), part.end(), cut.begin() + static_cast<long>(from))) << from;
    }
    Bytes past(2);
    EXPECT_FALSE(subset->read(f, cut.size() - 1, past.data(), past.size()));
    std::fclose(f);
}

// Faults guarded: a damaged or unusual file cut into one that FluidSynth misreads;
// such a file must be loaded whole, where FluidSynth judges it itself.
TEST_F(SoundFontSubsetTest, AFileItCannotReadSafelyIsRefused) {
    const Bytes good = generalMidi().file();
    EXPECT_FALSE(SoundFontSubset::of(path_, {53, 84})) << "no file";
    EXPECT_FALSE(SoundFontSubset::of(write(Bytes(good.begin(), good.begin() + 12)), {53, 84}))
        << "header alone";
    EXPECT_FALSE(SoundFontSubset::of(write(Bytes(good.begin(), good.end() - 30)), {53, 84})) << "cut short";
    Bytes riff = good;
    std::memcpy(riff.data() + 8, "RMID", 4);
    EXPECT_FALSE(SoundFontSubset::of(write(riff), {53, 84})) << "not a SoundFont";

    Builder outOfRange = generalMidi();
    outOfRange.presets[4].zones[0].target = 9;  // no such instrument, in a preset left out
    EXPECT_FALSE(SoundFontSubset::of(write(outOfRange.file()), {53, 84}));
    Builder noSample = generalMidi();
    noSample.instruments[2].zones[0].target = 1;  // no such sample
    EXPECT_FALSE(SoundFontSubset::of(write(noSample.file()), {53, 84}));

    Bytes misordered = good;
    const auto at =
        std::search(misordered.begin(), misordered.end(), std::begin("pmod"), std::end("pmod") - 1);
    std::memcpy(&*at, "pgen", 4);
    EXPECT_FALSE(SoundFontSubset::of(write(misordered), {53, 84})) << "sub-chunks out of order";
}

}  // namespace
}  // namespace zelbrin::midi
