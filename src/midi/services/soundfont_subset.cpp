#include "midi/services/soundfont_subset.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

namespace zelbrin::midi {

namespace {

// SoundFont 2.01: generator numbers and the record sizes of the preset data.
constexpr std::uint16_t GenKeyRange = 43;
constexpr std::uint16_t GenInstrument = 41;
constexpr std::uint16_t GenSampleId = 53;
constexpr std::uint16_t DrumBank = 128;
constexpr std::size_t PresetHeaderSize = 38, InstrumentHeaderSize = 22, BagSize = 4, ModSize = 10,
                      GenSize = 4, SampleHeaderSize = 46;
// Where a header keeps the index of its first bag.
constexpr std::size_t PresetBagAt = 24, InstrumentBagAt = 20;

std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void put16(unsigned char* p, std::size_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}
void put32(unsigned char* p, std::uint64_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The records of one sub-chunk of the preset data, the terminal record included.
struct Table {
    const unsigned char* data = nullptr;
    std::size_t count = 0;
    std::size_t size = 0;  // of a record
    const unsigned char* at(std::size_t i) const { return data + i * size; }
};

// One side of the preset data: the presets or the instruments, their bags, modulators
// and generators. A header's zones are its bags up to the next header's first.
struct Side {
    Table headers, bags, mods, gens;
    std::size_t bagAt;          // where a header keeps its first bag
    std::uint16_t terminalGen;  // the generator that ends a zone that is not global

    std::size_t firstBag(std::size_t header) const { return u16(headers.at(header) + bagAt); }
    std::size_t firstGen(std::size_t bag) const { return u16(bags.at(bag)); }
    std::size_t firstMod(std::size_t bag) const { return u16(bags.at(bag) + 2); }

    // Whether the indices rise and stay within the tables, the terminal records last.
    bool consistent() const {
        if (headers.count < 1 || bags.count < 1 || mods.count < 1 || gens.count < 1) return false;
        for (std::size_t h = 0; h + 1 < headers.count; ++h)
            if (firstBag(h) > firstBag(h + 1)) return false;
        if (firstBag(headers.count - 1) != bags.count - 1) return false;
        for (std::size_t b = 0; b + 1 < bags.count; ++b)
            if (firstGen(b) > firstGen(b + 1) || firstMod(b) > firstMod(b + 1)) return false;
        return firstGen(bags.count - 1) <= gens.count - 1 && firstMod(bags.count - 1) <= mods.count - 1;
    }

    bool ends(std::size_t bag) const {
        for (std::size_t g = firstGen(bag); g < firstGen(bag + 1); ++g)
            if (u16(gens.at(g)) == terminalGen) return true;
        return false;
    }
    // The zone's key range when its first generator sets one, as FluidSynth reads it.
    std::optional<std::pair<int, int>> keys(std::size_t bag) const {
        const std::size_t g = firstGen(bag);
        if (g == firstGen(bag + 1) || u16(gens.at(g)) != GenKeyRange) return std::nullopt;
        return std::pair<int, int>{gens.at(g)[2], gens.at(g)[3]};
    }
    // Whether FluidSynth would use the zone and it may sound a played note: a global
    // zone always; a zone with no instrument (or sample) after the first never, since
    // FluidSynth drops it; else one whose key range reaches the notes.
    bool keep(std::size_t header, std::size_t bag, bool whole, PlayedNotes notes) const {
        const bool terminal = ends(bag);
        if (!terminal) return bag == firstBag(header);
        if (whole) return true;
        const auto range = keys(bag);
        return !range || range->first > range->second ||
               (range->second >= notes.lowest && range->first <= notes.highest);
    }
};

// Appends a sub-chunk to out.
void appendChunk(std::vector<unsigned char>& out, const char* id, const std::vector<unsigned char>& body) {
    const std::size_t at = out.size();
    out.resize(at + 8);
    std::memcpy(out.data() + at, id, 4);
    put32(out.data() + at + 4, body.size());
    out.insert(out.end(), body.begin(), body.end());
}

void appendRecord(std::vector<unsigned char>& out, const unsigned char* record, std::size_t size) {
    out.insert(out.end(), record, record + size);
}

// Writes the kept headers of side, with the zones keep says, into its four tables;
// instrument generators are renumbered by renumber.
struct Written {
    std::vector<unsigned char> headers, bags, mods, gens;
    int zones = 0;
};
template <typename KeepHeader, typename WholeHeader>
Written writeSide(const Side& side, KeepHeader keepHeader, WholeHeader whole, PlayedNotes notes,
                  const std::map<std::size_t, std::size_t>* renumber) {
    Written out;
    std::size_t bagCount = 0, genCount = 0, modCount = 0;
    const auto appendHeader = [&](std::size_t h) {
        const std::size_t at = out.headers.size();
        appendRecord(out.headers, side.headers.at(h), side.headers.size);
        put16(out.headers.data() + at + side.bagAt, bagCount);
    };
    for (std::size_t h = 0; h + 1 < side.headers.count; ++h) {
        if (!keepHeader(h)) continue;
        appendHeader(h);
        for (std::size_t b = side.firstBag(h); b < side.firstBag(h + 1); ++b) {
            if (!side.keep(h, b, whole(h), notes)) continue;
            unsigned char bag[BagSize];
            put16(bag, genCount);
            put16(bag + 2, modCount);
            appendRecord(out.bags, bag, BagSize);
            ++bagCount;
            ++out.zones;
            for (std::size_t g = side.firstGen(b); g < side.firstGen(b + 1); ++g) {
                const std::size_t at = out.gens.size();
                appendRecord(out.gens, side.gens.at(g), GenSize);
                if (renumber != nullptr && u16(side.gens.at(g)) == GenInstrument)
                    put16(out.gens.data() + at + 2, renumber->at(u16(side.gens.at(g) + 2)));
                ++genCount;
            }
            for (std::size_t m = side.firstMod(b); m < side.firstMod(b + 1); ++m) {
                appendRecord(out.mods, side.mods.at(m), ModSize);
                ++modCount;
            }
        }
    }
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

std::optional<SoundFontSubset> SoundFontSubset::of(const std::filesystem::path& file, PlayedNotes notes) {
    std::error_code error;
    const std::uint64_t fileSize = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "sfbk", 4) != 0) return std::nullopt;
    const std::uint64_t riffEnd = std::min<std::uint64_t>(8 + std::uint64_t{u32(header + 4)}, fileSize);

    // The top-level chunks: the sample data must come before the preset data, which
    // must end the file.
    std::uint64_t at = 12, pdtaAt = 0;
    std::uint32_t pdtaSize = 0;
    bool sampleData = false;
    while (at + 12 <= riffEnd) {
        unsigned char chunk[12];
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) return std::nullopt;
        const std::uint32_t size = u32(chunk + 4);
        const bool list = std::memcmp(chunk, "LIST", 4) == 0;
        if (list && std::memcmp(chunk + 8, "sdta", 4) == 0) sampleData = true;
        if (list && std::memcmp(chunk + 8, "pdta", 4) == 0) {
            pdtaAt = at;
            pdtaSize = size;
            break;
        }
        at += 8 + std::uint64_t{size} + (size & 1);
    }
    if (!sampleData || pdtaAt == 0 || pdtaSize < 4 || pdtaAt + 8 + pdtaSize > fileSize) return std::nullopt;

    std::vector<unsigned char> pdta(pdtaSize - 4);
    in.seekg(static_cast<std::streamoff>(pdtaAt + 12));
    if (!in.read(reinterpret_cast<char*>(pdta.data()), static_cast<std::streamsize>(pdta.size())))
        return std::nullopt;

    // Its nine sub-chunks, in the order the standard gives them.
    static constexpr std::array<std::pair<const char*, std::size_t>, 9> layout = {
        {{"phdr", PresetHeaderSize},
         {"pbag", BagSize},
         {"pmod", ModSize},
         {"pgen", GenSize},
         {"inst", InstrumentHeaderSize},
         {"ibag", BagSize},
         {"imod", ModSize},
         {"igen", GenSize},
         {"shdr", SampleHeaderSize}}};
    std::array<Table, 9> tables;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (offset + 8 > pdta.size() || std::memcmp(pdta.data() + offset, layout[i].first, 4) != 0)
            return std::nullopt;
        const std::uint32_t size = u32(pdta.data() + offset + 4);
        offset += 8;
        if (size % layout[i].second != 0 || offset + size > pdta.size()) return std::nullopt;
        tables[i] = {pdta.data() + offset, size / layout[i].second, layout[i].second};
        offset += size;
    }
    const Side presets{tables[0], tables[1], tables[2], tables[3], PresetBagAt, GenInstrument};
    const Side instruments{tables[4], tables[5], tables[6], tables[7], InstrumentBagAt, GenSampleId};
    if (!presets.consistent() || !instruments.consistent() || tables[8].count < 1) return std::nullopt;

    // Every reference must hold, also in what is left out: FluidSynth refuses a file with
    // one that does not, and so must the cut.
    const auto references = [](const Side& side, std::uint16_t gen, std::size_t count) {
        for (std::size_t g = 0; g + 1 < side.gens.count; ++g)
            if (u16(side.gens.at(g)) == gen && std::size_t{u16(side.gens.at(g) + 2)} + 1 >= count)
                return false;
        return true;
    };
    if (!references(presets, GenInstrument, instruments.headers.count) ||
        !references(instruments, GenSampleId, tables[8].count))
        return std::nullopt;

    // The presets kept: bank 0, and the standard drum kit whole.
    const auto bank = [&](std::size_t h) { return u16(presets.headers.at(h) + 22); };
    const auto program = [&](std::size_t h) { return u16(presets.headers.at(h) + 20); };
    const auto drumKit = [&](std::size_t h) { return bank(h) == DrumBank && program(h) == 0; };
    const auto keepPreset = [&](std::size_t h) { return bank(h) == 0 || drumKit(h); };

    // The instruments their kept zones use, each whole when the drum kit uses it.
    std::map<std::size_t, bool> used;  // instrument -> whole
    for (std::size_t h = 0; h + 1 < presets.headers.count; ++h) {
        if (!keepPreset(h)) continue;
        for (std::size_t b = presets.firstBag(h); b < presets.firstBag(h + 1); ++b) {
            if (!presets.keep(h, b, drumKit(h), notes)) continue;
            for (std::size_t g = presets.firstGen(b); g < presets.firstGen(b + 1); ++g) {
                if (u16(presets.gens.at(g)) != GenInstrument) continue;
                const std::size_t instrument = u16(presets.gens.at(g) + 2);
                used[instrument] = used[instrument] || drumKit(h);
            }
        }
    }
    std::map<std::size_t, std::size_t> renumber;
    for (const auto& [instrument, whole] : used) renumber.emplace(instrument, renumber.size());

    const Written p = writeSide(presets, keepPreset, drumKit, notes, &renumber);
    const Written i = writeSide(
        instruments, [&](std::size_t h) { return used.count(h) != 0; },
        [&](std::size_t h) { return used.count(h) != 0 && used.at(h); }, notes, nullptr);

    SoundFontSubset subset;
    subset.presetData_ = {'L', 'I', 'S', 'T', 0, 0, 0, 0, 'p', 'd', 't', 'a'};
    appendChunk(subset.presetData_, "phdr", p.headers);
    appendChunk(subset.presetData_, "pbag", p.bags);
    appendChunk(subset.presetData_, "pmod", p.mods);
    appendChunk(subset.presetData_, "pgen", p.gens);
    appendChunk(subset.presetData_, "inst", i.headers);
    appendChunk(subset.presetData_, "ibag", i.bags);
    appendChunk(subset.presetData_, "imod", i.mods);
    appendChunk(subset.presetData_, "igen", i.gens);
    appendChunk(
        subset.presetData_, "shdr",
        std::vector<unsigned char>(tables[8].data, tables[8].data + tables[8].count * tables[8].size));
    put32(subset.presetData_.data() + 4, subset.presetData_.size() - 8);
    subset.presetDataAt_ = pdtaAt;
    subset.riffSize_ = static_cast<std::uint32_t>(subset.size() - 8);
    subset.kept_ = {static_cast<int>(p.headers.size() / PresetHeaderSize) - 1, p.zones,
                    static_cast<int>(i.headers.size() / InstrumentHeaderSize) - 1, i.zones};
    subset.original_ = {static_cast<int>(presets.headers.count) - 1, static_cast<int>(presets.bags.count) - 1,
                        static_cast<int>(instruments.headers.count) - 1,
                        static_cast<int>(instruments.bags.count) - 1};
    return subset;
}

bool SoundFontSubset::read(std::FILE* file, std::uint64_t offset, void* buffer, std::uint64_t count) const {
    if (offset > size() || count > size() - offset) return false;
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        std::uint64_t n = 0;
        if (offset < 12) {
            unsigned char header[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 's', 'f', 'b', 'k'};
            put32(header + 4, riffSize_);
            n = std::min<std::uint64_t>(count, 12 - offset);
            std::memcpy(out, header + offset, n);
        } else if (offset < presetDataAt_) {
            n = std::min(count, presetDataAt_ - offset);
            if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 || std::fread(out, 1, n, file) != n)
                return false;
        } else {
            n = count;
            std::memcpy(out, presetData_.data() + (offset - presetDataAt_), n);
        }
        out += n;
        offset += n;
        count -= n;
    }
    return true;
}

}  // namespace zelbrin::midi
