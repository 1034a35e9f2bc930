// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth_engine/soundfont_presets.h"

#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

#include "backends/system/synth_engine/soundfont_riff.h"

namespace zelbrin::midi {

namespace {

// SoundFont 2.01: generator numbers, record sizes and field places of the preset data.
constexpr std::uint16_t GenInstrument = 41;
constexpr std::uint16_t GenSampleId = 53;
constexpr std::size_t PresetHeaderSize = 38, InstrumentHeaderSize = 22, BagSize = 4, ModSize = 10,
                      GenSize = 4, SampleHeaderSize = 46;
constexpr std::size_t PresetProgramAt = 20, PresetBankAt = 22, PresetBagAt = 24, InstrumentBagAt = 20,
                      SampleLinkAt = 42;
// The sub-chunks in the order the standard gives them, with their record sizes.
constexpr std::array<std::pair<const char*, std::size_t>, 9> Layout = {{{"phdr", PresetHeaderSize},
                                                                        {"pbag", BagSize},
                                                                        {"pmod", ModSize},
                                                                        {"pgen", GenSize},
                                                                        {"inst", InstrumentHeaderSize},
                                                                        {"ibag", BagSize},
                                                                        {"imod", ModSize},
                                                                        {"igen", GenSize},
                                                                        {"shdr", SampleHeaderSize}}};
// The enumerators follow Layout's order, because tables_ is filled in that order and indexed by
// them.
enum TableIndex { Phdr, Pbag, Pmod, Pgen, Inst, Ibag, Imod, Igen, Shdr };

using riff::u16;
using riff::u32;
// Keeps the low 16 bits. The counts put here fit: the kept zones are a subset of the file's, so no
// count exceeds the file's own 16-bit terminal index.
void put16(unsigned char* p, std::size_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}
void put32(unsigned char* p, std::uint64_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Points into presetData_ without owning it, so tables are rebuilt from the stored offsets for
// each use. The count includes the terminal record, and at() does not check its index.
struct Table {
    const unsigned char* data;
    std::size_t count, size;
    const unsigned char* at(std::size_t i) const { return data + i * size; }
};

// One side of the preset data: the presets or the instruments, their bags, modulators
// and generators. A header's zones are its bags up to the next header's first.
struct Side {
    Table headers, bags, mods, gens;
    std::size_t bagAt;  // where a header keeps its first bag

    // For the terminal header or bag, these give the end of the range of the record before it,
    // which is why loops stop at count - 1 and may still read the record after the current one.
    std::size_t firstBag(std::size_t header) const { return u16(headers.at(header) + bagAt); }
    std::size_t firstGen(std::size_t bag) const { return u16(bags.at(bag)); }
    std::size_t firstMod(std::size_t bag) const { return u16(bags.at(bag) + 2); }

    // Whether the indices rise and stay within the tables, the terminal records last.
    bool consistent() const {
        // Every count - 1 below would wrap around on an empty table.
        if (headers.count < 1 || bags.count < 1 || mods.count < 1 || gens.count < 1) return false;
        for (std::size_t h = 0; h + 1 < headers.count; ++h)
            if (firstBag(h) > firstBag(h + 1)) return false;
        // The last header must name exactly the terminal bag. For generators and modulators an
        // index within the table is enough. With rising indices, checking the last one bounds all
        // those before it.
        if (firstBag(headers.count - 1) != bags.count - 1) return false;
        for (std::size_t b = 0; b + 1 < bags.count; ++b)
            if (firstGen(b) > firstGen(b + 1) || firstMod(b) > firstMod(b + 1)) return false;
        return firstGen(bags.count - 1) <= gens.count - 1 && firstMod(bags.count - 1) <= mods.count - 1;
    }
    // Whether every generator gen of the side names a record below count.
    bool references(std::uint16_t gen, std::size_t count) const {
        // The terminal record may not be named, hence the + 1: with a count of 4, records 0 to 2
        // are usable, so naming 2 passes (3 < 4) and naming 3 fails.
        for (std::size_t g = 0; g + 1 < gens.count; ++g)
            if (u16(gens.at(g)) == gen && std::size_t{u16(gens.at(g) + 2)} + 1 >= count) return false;
        return true;
    }
    // The records named by generator gen in the zones of the kept headers.
    std::map<std::size_t, std::size_t> named(const std::vector<bool>& kept, std::uint16_t gen) const {
        std::map<std::size_t, std::size_t> found;  // old index -> new index
        // Two passes, since a new index depends on everything found. The map sorts by old index
        // and drops duplicates: generators naming 7, 3 and 7 give 3 -> 0 and 7 -> 1. The writers
        // also go through the old records in rising order, so each lands at its new index.
        for (std::size_t h = 0; h + 1 < headers.count; ++h) {
            if (!kept[h]) continue;
            // The zones of one header are neighbours and their indices rise, so their generators
            // form one unbroken run.
            for (std::size_t g = firstGen(firstBag(h)); g < firstGen(firstBag(h + 1)); ++g)
                if (u16(gens.at(g)) == gen) found.emplace(u16(gens.at(g) + 2), 0);
        }
        std::size_t next = 0;
        for (auto& [old, renumbered] : found) renumbered = next++;
        return found;
    }
};

void appendRecord(std::vector<unsigned char>& out, const unsigned char* record, std::size_t size) {
    out.insert(out.end(), record, record + size);
}

// No pad byte is needed after the body: all record sizes in Layout are even.
void appendChunk(std::vector<unsigned char>& out, const char* id, const std::vector<unsigned char>& body) {
    const std::size_t at = out.size();
    out.resize(at + 8);
    std::memcpy(out.data() + at, id, 4);
    put32(out.data() + at + 4, body.size());
    out.insert(out.end(), body.begin(), body.end());
}

// The kept headers of side with all their zones (or none), into its four sub-chunks;
// generator gen renumbered by renumber.
struct Written {
    std::vector<unsigned char> headers, bags, mods, gens;
};
Written writeSide(const Side& side, const std::vector<bool>& kept, bool zones, std::uint16_t gen,
                  const std::map<std::size_t, std::size_t>& renumber) {
    Written out;
    // Indices are rebuilt as running counts of what has been written. If only a preset with bags
    // 10 and 11 is kept, its header gets bag 0 and the terminal header gets bag 2.
    std::size_t bagCount = 0, genCount = 0, modCount = 0;
    // Must run before the header's own bags are appended, as bagCount is then the index of its
    // first one.
    const auto appendHeader = [&](std::size_t h) {
        const std::size_t at = out.headers.size();
        appendRecord(out.headers, side.headers.at(h), side.headers.size);
        put16(out.headers.data() + at + side.bagAt, bagCount);
    };
    for (std::size_t h = 0; h + 1 < side.headers.count; ++h) {
        if (!kept[h]) continue;
        appendHeader(h);
        // Without zones bagCount stays 0, so all headers, the terminal one included, name bag 0
        // and each preset's range is empty.
        if (!zones) continue;
        for (std::size_t b = side.firstBag(h); b < side.firstBag(h + 1); ++b) {
            unsigned char bag[BagSize];
            // Written before the zone's generators and modulators, so both counts are still the
            // indices of its first ones.
            put16(bag, genCount);
            put16(bag + 2, modCount);
            appendRecord(out.bags, bag, BagSize);
            ++bagCount;
            for (std::size_t g = side.firstGen(b); g < side.firstGen(b + 1); ++g) {
                const std::size_t at = out.gens.size();
                appendRecord(out.gens, side.gens.at(g), GenSize);
                // The lookup cannot miss when renumber comes from named() with the same kept
                // headers and the same gen, as in view(); otherwise at() would throw.
                if (u16(side.gens.at(g)) == gen)
                    put16(out.gens.data() + at + 2, renumber.at(u16(side.gens.at(g) + 2)));
                ++genCount;
            }
            for (std::size_t m = side.firstMod(b); m < side.firstMod(b + 1); ++m) {
                appendRecord(out.mods, side.mods.at(m), ModSize);
                ++modCount;
            }
        }
    }
    // The terminal records close the last kept ranges with the final counts. They are written even
    // when nothing is kept, so no table is ever empty.
    appendHeader(side.headers.count - 1);
    unsigned char bag[BagSize];
    put16(bag, genCount);
    put16(bag + 2, modCount);
    appendRecord(out.bags, bag, BagSize);
    appendRecord(out.gens, side.gens.at(side.gens.count - 1), GenSize);
    appendRecord(out.mods, side.mods.at(side.mods.count - 1), ModSize);
    return out;
}

}  // namespace

std::optional<SoundFontPresets> SoundFontPresets::of(const std::filesystem::path& file) {
    std::error_code error;
    const std::uint64_t fileSize = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    // A file that could not be opened also ends here, since reading its header fails.
    const std::optional<std::uint64_t> riffEnd = riff::soundFontFormEnd(in, file);
    if (!riffEnd) return std::nullopt;

    // The top-level chunks: the sample data must come before the preset data, which
    // must end the file.
    std::uint64_t pdtaAt = 0;
    std::uint32_t pdtaSize = 0;
    bool sampleData = false;
    // Returning false ends the walk at the first preset data chunk without counting as a failure.
    // Sample data that comes later is therefore not seen, and the file is refused.
    const bool read = riff::forEachTopChunk(in, *riffEnd, [&](const riff::TopChunk& chunk) {
        if (chunk.isList("sdta")) sampleData = true;
        if (!chunk.isList("pdta")) return true;
        pdtaAt = chunk.at;
        pdtaSize = chunk.size;
        return false;
    });
    if (!read) return std::nullopt;
    // Zero means not found, as the first chunk starts at 12. The size includes the four bytes of
    // the list type, which are taken off below. Checking against the file's size first keeps a
    // wrong size field from causing a huge allocation.
    if (!sampleData || pdtaAt == 0 || pdtaSize < 4 || pdtaAt + 8 + pdtaSize > fileSize) return std::nullopt;

    SoundFontPresets presets;
    presets.file_ = file;
    presets.presetDataAt_ = pdtaAt;
    presets.presetData_.resize(pdtaSize - 4);
    std::vector<unsigned char>& pdta = presets.presetData_;
    // Skips the chunk's id, size and list type, four bytes each.
    in.seekg(static_cast<std::streamoff>(pdtaAt + 12));
    if (!in.read(reinterpret_cast<char*>(pdta.data()), static_cast<std::streamsize>(pdta.size())))
        return std::nullopt;
    std::size_t offset = 0;
    // Each sub-chunk must directly follow the one before. A phdr of 114 bytes gives 114 / 38 = 3
    // records, two presets and the terminal one, placed at offset 8; the next header is then
    // expected at 122.
    for (std::size_t i = 0; i < Layout.size(); ++i) {
        if (offset + 8 > pdta.size() || std::memcmp(pdta.data() + offset, Layout[i].first, 4) != 0)
            return std::nullopt;
        const std::uint32_t size = u32(pdta.data() + offset + 4);
        offset += 8;
        if (size % Layout[i].second != 0 || size == 0 || offset + size > pdta.size()) return std::nullopt;
        presets.tables_[i] = {offset, size / Layout[i].second, Layout[i].second};
        offset += size;
    }
    const auto table = [&](TableIndex i) {
        return Table{pdta.data() + presets.tables_[i].at, presets.tables_[i].count, presets.tables_[i].size};
    };
    const Side p{table(Phdr), table(Pbag), table(Pmod), table(Pgen), PresetBagAt};
    const Side i{table(Inst), table(Ibag), table(Imod), table(Igen), InstrumentBagAt};
    // Every reference must hold, also in what a view leaves out: FluidSynth refuses a
    // file with one that does not, and so must the views.
    if (!p.consistent() || !i.consistent() || !p.references(GenInstrument, i.headers.count) ||
        !i.references(GenSampleId, table(Shdr).count))
        return std::nullopt;
    return presets;
}

// The terminal record is no preset. The subtraction cannot wrap, because of() refuses a file
// without that record.
std::size_t SoundFontPresets::presetCount() const {
    return tables_[Phdr].count - 1;
}

// When several presets share the numbers, the first in file order is returned. Numbers outside 16
// bits match nothing.
std::optional<std::size_t> SoundFontPresets::find(int bank, int program) const {
    for (std::size_t h = 0; h < presetCount(); ++h) {
        const unsigned char* record = presetData_.data() + tables_[Phdr].at + h * PresetHeaderSize;
        if (u16(record + PresetBankAt) == bank && u16(record + PresetProgramAt) == program) return h;
    }
    return std::nullopt;
}

SoundFontView SoundFontPresets::skeleton() const {
    return view([](std::size_t) { return true; }, false);
}

// An index not below presetCount() keeps no preset, which leaves only terminal records.
SoundFontView SoundFontPresets::preset(std::size_t preset) const {
    return view([preset](std::size_t h) { return h == preset; }, true);
}

// Works from the top down: the kept presets name the instruments, and these name the samples. Each
// step needs the one before, and both maps must be complete before writeSide renumbers by them.
template <typename Keep>
SoundFontView SoundFontPresets::view(Keep keep, bool zones) const {
    const auto table = [&](TableIndex i) {
        return Table{presetData_.data() + tables_[i].at, tables_[i].count, tables_[i].size};
    };
    const Side p{table(Phdr), table(Pbag), table(Pmod), table(Pgen), PresetBagAt};
    const Side i{table(Inst), table(Ibag), table(Imod), table(Igen), InstrumentBagAt};
    const Table samples = table(Shdr);

    // The terminal header's slot stays false, as writeSide adds that record itself.
    std::vector<bool> keptPresets(p.headers.count, false);
    for (std::size_t h = 0; h + 1 < p.headers.count; ++h) keptPresets[h] = keep(h);
    std::map<std::size_t, std::size_t> instruments, kept;
    if (zones) instruments = p.named(keptPresets, GenInstrument);
    std::vector<bool> keptInstruments(i.headers.count, false);
    // In range, because of() has checked that each instrument named lies below the terminal one.
    for (const auto& [old, renumbered] : instruments) keptInstruments[old] = true;
    if (zones) kept = i.named(keptInstruments, GenSampleId);

    const Written pw = writeSide(p, keptPresets, zones, GenInstrument, instruments);
    // Zones can be true even for the skeleton: no instruments are kept there, so only the terminal
    // records are written.
    const Written iw = writeSide(i, keptInstruments, true, GenSampleId, kept);
    // The samples' headers, their stereo links renumbered (0 where the partner is left
    // out; FluidSynth plays each sample of a pair by its own zone).
    std::vector<unsigned char> shdr;
    // If samples 5 and 9 are kept, they become 0 and 1. A link from 5 to 9 is then written as 1,
    // and a link from 5 to the dropped 6 as 0.
    for (const auto& [old, renumbered] : kept) {
        const std::size_t at = shdr.size();
        appendRecord(shdr, samples.at(old), SampleHeaderSize);
        const auto link = kept.find(u16(samples.at(old) + SampleLinkAt));
        put16(shdr.data() + at + SampleLinkAt, link == kept.end() ? 0 : link->second);
    }
    appendRecord(shdr, samples.at(samples.count - 1), SampleHeaderSize);

    std::vector<unsigned char> data = {'L', 'I', 'S', 'T', 0, 0, 0, 0, 'p', 'd', 't', 'a'};
    appendChunk(data, "phdr", pw.headers);
    appendChunk(data, "pbag", pw.bags);
    appendChunk(data, "pmod", pw.mods);
    appendChunk(data, "pgen", pw.gens);
    appendChunk(data, "inst", iw.headers);
    appendChunk(data, "ibag", iw.bags);
    appendChunk(data, "imod", iw.mods);
    appendChunk(data, "igen", iw.gens);
    appendChunk(data, "shdr", shdr);
    // The size is known only now, and leaves out the eight bytes of id and size. A skeleton of two
    // presets has 12 + 9 * 8 + 218 = 302 bytes, so 294 is written.
    put32(data.data() + 4, data.size() - 8);
    return SoundFontView(file_, presetDataAt_, std::move(data));
}

}  // namespace zelbrin::midi
