// SPDX-License-Identifier: GPL-3.0-or-later
// The system services' own rules, with no sound server and no MIDI system: device
// numbering, handles, message checking, error texts, the SoundFont search, and
// silence when the ALSA sequencer or JACK is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backends/system/common/bounded_call.h"
#include "backends/system/jack/jack_midi_client.h"
#include "backends/system/ports/rtmidi_ports.h"
#include "backends/system/synth/soundfont_locator.h"
#include "backends/system/system_midi_services.h"
#include "child_process.h"
#include "midi/services/result_codes.h"
#include "midi/short_message_bytes.h"
#include "stderr_capture.h"

namespace zelbrin::midi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of its own under the temporary folder, removed at the end.
class TempDir {
public:
    // The process id keeps test processes running side by side apart, and the counter keeps apart
    // the folders one process makes, such as root, first and second. The counter is a plain static
    // without a lock, so the objects have to be made from one thread.
    TempDir() {
        static int serial = 0;
        path_ = fs::temp_directory_path() /
                ("zelbrin-system-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The overload taking an error_code reports a failure there instead of throwing, and an
        // exception leaving a destructor would end the process. Symbolic links are removed as
        // links, so the installed SoundFonts that tests link to from here stay in place.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A JACK server name that no server has, so libjack finds nothing to talk to.
void pointJackAtNoServer() {
    // libjack reads this variable when a client is opened, so the call has to come before the
    // services are made. The setting stays for the rest of the process.
    setenv("JACK_DEFAULT_SERVER", ("zelbrin-none-" + std::to_string(getpid())).c_str(), 1);
}

// The starting point for the tests below: the synthesizer renders offline, and neither MIDI system
// is asked for ports, so the device list does not depend on the machine. Tests that need one of
// these parts switch that option back on in their copy.
SystemServicesOptions noSystems() {
    SystemServicesOptions options;
    options.synth.offline = true;
    options.useAlsa = false;
    options.useJack = false;
    return options;
}

// The buffer is filled with 'x' first, so a zero found afterwards was written by the call. Without
// one, the test fails and gets an empty string, since building a string from the buffer would read
// past its end.
std::string errorText(SystemMidiServices& services, MidiResult code) {
    char text[MaxErrorText];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(services.getErrorText(code, text, MaxErrorText), result::NoError);
    const void* zero = std::memchr(text, '\0', sizeof text);
    EXPECT_NE(zero, nullptr) << "code " << code << ": text not terminated within 128 bytes";
    return zero != nullptr ? std::string(text) : std::string();
}

TEST(SystemDevices, MapperAndPortZeroAreTheSynthesizerAndLaterIdsDoNotExist) {
    SystemMidiServices services(noSystems());
    // The mapper answers to its own id but is not counted: the one device here is port 0.
    EXPECT_EQ(services.getNumDevs(), 1u);

    MidiOutCaps caps;
    ASSERT_EQ(services.getDevCaps(MidiMapperId, &caps, sizeof caps), result::NoError);
    EXPECT_EQ(caps.productName(), "MIDI Mapper");
    ASSERT_EQ(services.getDevCaps(0, &caps, sizeof caps), result::NoError);
    EXPECT_EQ(caps.productName(), "Zelbrin GM Synthesizer");
    EXPECT_LE(caps.productName().size(), MidiOutCaps::ProductNameSize);

    // A marker that no device has as its name, so that a refused query which still wrote to the
    // record shows.
    caps.setProductName("unchanged");
    EXPECT_EQ(services.getDevCaps(1, &caps, sizeof caps), result::BadDeviceId);
    EXPECT_EQ(caps.productName(), "unchanged") << "a failed query leaves the record alone";
    // A record size even one byte short is refused, as is a null record, although the device
    // itself exists.
    EXPECT_EQ(services.getDevCaps(0, &caps, sizeof caps - 1), result::InvalidParam);
    EXPECT_EQ(services.getDevCaps(0, nullptr, sizeof caps), result::InvalidParam);

    MidiOutHandle handle = 0;
    // Both the first id past the list and a very large one that is not the mapper's are refused,
    // and handle keeps its 0.
    EXPECT_EQ(services.open(&handle, 1), result::BadDeviceId);
    EXPECT_EQ(services.open(&handle, 0xFFFFFFFEu), result::BadDeviceId);
    EXPECT_EQ(handle, 0u);
}

TEST(SystemDevices, HandlesAreCheckedAndTheSynthesizerOpensTwiceAtOnce) {
    SystemMidiServices services(noSystems());
    // The word's lowest byte is the status, then come the data bytes: 0x007F3590 is 0x90, 0x35,
    // 0x7F, a note-on for note 53 at velocity 127. The message is well formed, so the refusal can
    // come from the handle alone. Zero stands for no handle, which is why successful opens are
    // checked for a nonzero one.
    EXPECT_EQ(services.shortMsg(0, 0x007F3590), result::InvalidHandle);
    EXPECT_EQ(services.close(0), result::InvalidHandle);

    MidiOutHandle port0 = 0;
    MidiOutHandle mapper = 0;
    ASSERT_EQ(services.open(&port0, 0), result::NoError);
    ASSERT_EQ(services.open(&mapper, MidiMapperId), result::NoError);
    EXPECT_NE(port0, 0u);
    EXPECT_NE(mapper, 0u);
    EXPECT_NE(port0, mapper);
    EXPECT_EQ(services.shortMsg(mapper, 0x007F3590), result::NoError);
    // Here the lowest byte is 0x35. Its top bit is clear, so it is a data byte where the status
    // belongs, and the message is refused although the handle is valid.
    EXPECT_EQ(services.shortMsg(mapper, 0x00007F35), result::InvalidParam) << "no status byte";

    EXPECT_EQ(services.close(port0), result::NoError);
    EXPECT_EQ(services.close(port0), result::InvalidHandle) << "closed twice";
    EXPECT_EQ(services.shortMsg(port0, 0x00003590), result::InvalidHandle) << "send to a closed handle";
    EXPECT_EQ(services.shortMsg(mapper, 0x00003590), result::NoError) << "the other handle stays open";
    EXPECT_EQ(services.close(mapper), result::NoError);
}

// One packed word and the bytes it must decode to, lowest byte first.
struct DecodeCase {
    std::uint32_t word;
    std::vector<unsigned char> bytes;  // empty: refused
};

class ShortMessageDecoding : public ::testing::TestWithParam<DecodeCase> {};

// The whole byte list is compared, so a wrong length fails as well as a wrong value. A refused
// word must give an empty optional, not a result of size zero.
TEST_P(ShortMessageDecoding, TakesAsManyBytesAsTheStatusNeeds) {
    const DecodeCase& c = GetParam();
    const std::optional<ShortMessageBytes> decoded = decodeShortMessage(c.word);
    if (c.bytes.empty()) {
        EXPECT_FALSE(decoded);
        return;
    }
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::vector<unsigned char>(decoded->bytes.begin(), decoded->bytes.begin() + decoded->size),
              c.bytes);
}

// The status decides the length. 0x7F0069C0 has status 0xC0, which takes one data byte, so it
// gives C0 69 and the 0x7F at the top is ignored. 0x00803590 is refused because a note-on does use
// that third byte, and 0x80 is no data value. In the pitch bend, data 0x00 and 0x40 make 0x40 *
// 128 = 8192, the middle of the 14-bit range.
INSTANTIATE_TEST_SUITE_P(
    Words, ShortMessageDecoding,
    ::testing::Values(DecodeCase{0x007F3590, {0x90, 0x35, 0x7F}},  // note on
                      DecodeCase{0x00003590, {0x90, 0x35, 0x00}},  // note off as velocity 0
                      DecodeCase{0x000000B0, {0xB0, 0x00, 0x00}},  // bank select 0
                      DecodeCase{0x7F0069C0, {0xC0, 0x69}},        // program change: bits 16-31 unused
                      DecodeCase{0x00000AD3, {0xD3, 0x0A}},        // channel pressure
                      DecodeCase{0x004000E0, {0xE0, 0x00, 0x40}},  // pitch bend centre
                      DecodeCase{0x000000F8, {0xF8}},              // clock
                      DecodeCase{0x00007F35, {}},                  // no status byte
                      DecodeCase{0x007FB590, {}},                  // data1 with the top bit set
                      DecodeCase{0x00803590, {}},                  // data2 with the top bit set
                      DecodeCase{0x000000F0, {}},                  // system exclusive has no short form
                      DecodeCase{0x000000F4, {}}),                 // undefined
    [](const auto& info) {
        // The name takes 5 + 8 characters and the terminator, 14 of the 16 bytes. It is built from
        // the word because GoogleTest needs a unique name of letters, digits and underscores for
        // each case.
        char name[16];
        std::snprintf(name, sizeof name, "word_%08X", info.param.word);
        return std::string(name);
    });

TEST(SystemErrorTexts, EachCodeHasItsOwnTextThatFitsTheBuffer) {
    SystemMidiServices services(noSystems());
    // The numbers with a text of their own. The gaps, at 9 and from 12 to 63, and those from 72 on
    // get a general text, sampled by the second loop.
    const std::vector<MidiResult> known = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 64, 65, 66, 67, 68, 69, 70, 71};
    std::set<std::string> texts;
    for (const MidiResult code : known) {
        const std::string text = errorText(services, code);
        EXPECT_FALSE(text.empty()) << "code " << code;
        EXPECT_LE(text.size() + 1, MaxErrorText) << "code " << code << ": " << text;
        // A text cut to fit would lose its final full stop, which the length check alone could not
        // show.
        EXPECT_EQ(text.back(), '.') << "code " << code << " cut short: " << text;
        // insert reports false in second when an earlier code already gave the same text.
        EXPECT_TRUE(texts.insert(text).second) << "code " << code << " shares its text: " << text;
    }
    // The audio text with the longest list of drivers the app tries.
    const std::string audio = systemErrorText(result::NoAudio, {"PulseAudio", "ALSA", "JACK"});
    // systemErrorText is called directly with a fixed list, so the check does not hang on which
    // drivers this machine has.
    EXPECT_LE(audio.size() + 1, MaxErrorText) << audio;
    EXPECT_NE(audio.find("PulseAudio, ALSA, JACK"), std::string::npos) << audio;
    EXPECT_NE(errorText(services, result::NoSoundFont).find("fluid-soundfont-gm"), std::string::npos);

    // An unassigned code still succeeds, with a text that carries its number. These are the edges
    // of the gaps and 4294967295, the largest 32-bit value, whose ten digits make the longest
    // number to fit.
    for (const MidiResult code : {9u, 12u, 63u, 72u, 4294967295u}) {
        const std::string text = errorText(services, code);
        EXPECT_NE(text.find(std::to_string(code)), std::string::npos) << text;
        EXPECT_LE(text.size() + 1, MaxErrorText);
    }
}

TEST(SystemErrorTexts, ASmallBufferGetsACutTextAndAnEmptyOneNothing) {
    SystemMidiServices services(noSystems());
    char text[8];
    std::memset(text, 'x', sizeof text);
    // A size of 5 leaves room for four characters and the terminator at index 4, so the 'x' at
    // index 5 must survive.
    EXPECT_EQ(services.getErrorText(result::BadDeviceId, text, 5), result::NoError);
    EXPECT_STREQ(text, "Ther");
    EXPECT_EQ(text[5], 'x') << "wrote past the given size";
    // With size 0 there is no room even for the terminator, so the call is refused instead of
    // reporting an empty text as success.
    EXPECT_EQ(services.getErrorText(result::BadDeviceId, text, 0), result::InvalidParam);
    EXPECT_EQ(services.getErrorText(result::BadDeviceId, nullptr, 128), result::InvalidParam);
}

TEST(SoundFontSearch, NameOrderComesBeforeFolderOrderAndNonSoundFontsArePassedOver) {
    const fs::path fluid = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    const fs::path tim = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists(fluid) || !fs::exists(tim))
        GTEST_SKIP() << "needs fluid-soundfont-gm and timgm6mb-soundfont";
    TempDir first;
    TempDir second;
    // Links stand in for copies of the large files, and they also check that the search follows a
    // link to its target.
    fs::create_symlink(tim, first.path() / "TimGM6mb.sf2");
    fs::create_symlink(fluid, second.path() / "FluidR3_GM.sf2");
    // Two ways for the preferred name to be unusable: a plain text file in the first folder, and a
    // link to a missing target in the second.
    std::ofstream(first.path() / "default-GM.sf2") << "not a SoundFont";
    fs::create_symlink(first.path() / "missing.sf2", second.path() / "default-GM.sf2");

    // Both default-GM.sf2 entries are passed over. FluidR3_GM.sf2 is the next name, and it wins
    // from the second folder although the first holds TimGM6mb.sf2: each name is looked for in all
    // the folders before the next name is tried. With the first folder alone, TimGM6mb.sf2 is what
    // remains.
    EXPECT_EQ(findGeneralMidiSoundFont({first.path(), second.path()}), second.path() / "FluidR3_GM.sf2");
    EXPECT_EQ(findGeneralMidiSoundFont({first.path()}), first.path() / "TimGM6mb.sf2");
    fs::create_symlink(fluid, first.path() / "real-default");
    // The dead link has to go first, since create_symlink fails on a name that is taken. The new
    // one reaches the SoundFont through a second link, and the search must return the path it
    // looked under, not the target's.
    fs::remove(second.path() / "default-GM.sf2");
    fs::create_symlink(first.path() / "real-default", second.path() / "default-GM.sf2");
    EXPECT_EQ(findGeneralMidiSoundFont({first.path(), second.path()}), second.path() / "default-GM.sf2");

    TempDir empty;
    // An existing folder without a SoundFont and a folder that does not exist both count as
    // nothing found, without an exception.
    EXPECT_EQ(findGeneralMidiSoundFont({empty.path(), empty.path() / "absent"}), std::nullopt);
}

TEST(SoundFontSearch, DefaultFoldersFollowTheXdgDirectories) {
    // Each data directory yields two folders, sounds/sf2 before soundfonts, with the user's own
    // directory ahead of the shared ones. The entry "relative" must vanish from the result,
    // because the XDG rules allow absolute paths only.
    setenv("XDG_DATA_HOME", "/home/u/data", 1);
    setenv("XDG_DATA_DIRS", "/opt/share:relative:/usr/share", 1);
    const std::vector<fs::path> expected = {"/home/u/data/sounds/sf2", "/home/u/data/soundfonts",
                                            "/opt/share/sounds/sf2",   "/opt/share/soundfonts",
                                            "/usr/share/sounds/sf2",   "/usr/share/soundfonts"};
    EXPECT_EQ(defaultSoundFontDirs(), expected);

    // With both variables unset the XDG defaults apply: .local/share under HOME, then
    // /usr/local/share and /usr/share.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    setenv("HOME", "/home/v", 1);
    const std::vector<fs::path> fallback = {
        "/home/v/.local/share/sounds/sf2", "/home/v/.local/share/soundfonts", "/usr/local/share/sounds/sf2",
        "/usr/local/share/soundfonts",     "/usr/share/sounds/sf2",           "/usr/share/soundfonts"};
    EXPECT_EQ(defaultSoundFontDirs(), fallback);
}

TEST(SynthesizerFailures, NoSoundFontInTheSearchedFoldersFailsTheOpenWithItsText) {
    TempDir empty;
    SystemServicesOptions options = noSystems();
    // Naming an empty folder replaces the system's folders, so the open fails even on a machine
    // that has a SoundFont installed.
    options.synth.soundFontDirs = {empty.path()};
    SystemMidiServices services(options);
    MidiOutHandle handle = 0;
    EXPECT_EQ(services.open(&handle, 0), result::NoSoundFont);
    EXPECT_EQ(services.open(&handle, MidiMapperId), result::NoSoundFont);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(services.getNumDevs(), 1u) << "the synthesizer keeps its place in the list";
}

// Fault guarded: an install that lost the synthesizer's engine library (FluidSynth is
// loaded through it) failing without a word, or taking the device list with it.
TEST(SynthesizerFailures, AMissingEngineLibraryFailsTheOpenNamingTheLibrary) {
    TempDir empty;
    SystemServicesOptions options = noSystems();
    // The path lies in a fresh, empty folder, so loading the library is bound to fail whatever is
    // installed.
    options.synth.engineLibrary = empty.path() / "zelbrin-synth.so";
    SystemMidiServices services(options);
    MidiOutHandle handle = 0;
    EXPECT_EQ(services.open(&handle, 0), result::NoSynthesizer);
    EXPECT_EQ(services.open(&handle, MidiMapperId), result::NoSynthesizer);
    EXPECT_EQ(handle, 0u);
    EXPECT_NE(errorText(services, result::NoSynthesizer).find("zelbrin-synth.so"), std::string::npos);
    EXPECT_EQ(services.getNumDevs(), 1u) << "the synthesizer keeps its place in the list";
}

// Faults guarded: FluidSynth loading before the program says its start is over (it
// slows the window), and a synthesizer that never loads when the program never says so.
TEST(SynthesizerStart, AnOpenAnsweredAtOnceLoadsWhenToldOrAfterItsDelay) {
    if (!findGeneralMidiSoundFont(defaultSoundFontDirs()))
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    for (const bool told : {true, false}) {
        SystemServicesOptions options = noSystems();
        // Each pass leaves one possible trigger. When told, the 60 s delay is far beyond the 10 s
        // wait below, so only startDeferredWork can bring the synthesizer up in time. When not
        // told, only the 300 ms delay can.
        options.synth.loadDelay = told ? std::chrono::milliseconds(60'000) : std::chrono::milliseconds(300);
        SystemMidiServices services(options);
        MidiOutHandle handle = 0;
        const auto opened = std::chrono::steady_clock::now();
        ASSERT_EQ(services.open(&handle, 0), result::NoError);
        ASSERT_EQ(services.shortMsg(handle, 0x007F3590), result::NoError)
            << "held until the synthesizer is ready";
        // Half of the shorter delay: in both passes the synthesizer must still be unloaded here,
        // although the open and the note have already been accepted.
        std::this_thread::sleep_for(150ms);
        EXPECT_FALSE(services.synth().ready()) << "loaded before it was told, or before its delay";
        if (told) services.startDeferredWork();
        ASSERT_TRUE(testing::waitFor([&] { return services.synth().ready(); }, 10s))
            << (told ? "told" : "delay");
        if (!told) {
            EXPECT_GE(std::chrono::steady_clock::now() - opened, 300ms);
        }
    }
}

// The files of a SoundFont folder in the damaged-file cases: a link to an installed
// SoundFont, a copy of one cut off after its first megabyte, a SoundFont's RIFF header
// over a body of junk, and two that FluidSynth loads without a complaint and plays
// silence from: a copy whose samples all start and end past its sample data, and one
// whose presets are gone (the terminal record alone), its instruments and samples kept.
// Last, a file of that name that is no SoundFont at all (its header overwritten).
enum class FontFile { Good, Truncated, CorruptBody, SamplesPastTheData, NoPreset, NotASoundFont };

// A file to be made for a case. The name decides when the search tries it, and the kind decides
// whether it loads.
struct FolderFile {
    int folder;  // index into the searched folders
    std::string name;
    FontFile kind;
};

// The folders are numbered from 0 in search order and lie under the fixture's root, so
// "1/TimGM6mb.sf2" is that file in the second folder. plays and named are both empty when no file
// is found at all.
struct DamagedFontCase {
    std::string label;
    int folders;
    std::vector<FolderFile> files;
    MidiResult opened;  // what opening the synthesizer gives once the load is done
    std::string plays;  // "folder/name" of the file that loads, empty for none
    std::string named;  // "folder/name" the error text ends with, empty for none
};

void PrintTo(const DamagedFontCase& c, std::ostream* os) {
    *os << c.label;
}

class DamagedSoundFonts : public ::testing::TestWithParam<DamagedFontCase> {
protected:
    // The bytes behind each kind are taken from this one file, so a case skips as a whole when it
    // is not installed.
    static constexpr const char* Installed = "/usr/share/sounds/sf2/TimGM6mb.sf2";

    void SetUp() override {
        if (!fs::exists(Installed)) GTEST_SKIP() << "needs timgm6mb-soundfont";
    }

    fs::path folder(int index) const { return root.path() / std::to_string(index); }
    fs::path place(const std::string& relative) const { return root.path() / relative; }

    void make(const FolderFile& file) const {
        const fs::path path = folder(file.folder) / file.name;
        std::ifstream source(Installed, std::ios::binary);
        std::ofstream out(path, std::ios::binary);
        // A megabyte is 1 << 20 = 1,048,576 bytes. The other size, 12, is the RIFF header: the
        // tag, the length and the form. The kinds that change the whole file do not use this
        // buffer.
        std::vector<char> bytes(file.kind == FontFile::Truncated ? 1 << 20 : 12);
        switch (file.kind) {
            case FontFile::Good:
                // Opening out has already created an empty file at path. It is closed and removed
                // first, because create_symlink fails when the name exists.
                out.close();
                fs::remove(path);
                fs::create_symlink(Installed, path);
                return;
            case FontFile::Truncated:
            case FontFile::CorruptBody:
                source.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                // gcount is what was really read, so a source shorter than the buffer adds no zero
                // bytes. The header still states the full file's length, which no longer matches
                // the shortened data.
                out.write(bytes.data(), source.gcount());
                if (file.kind == FontFile::CorruptBody) out << std::string(4096, 'x');
                return;
            case FontFile::SamplesPastTheData:
            case FontFile::NoPreset:
            case FontFile::NotASoundFont: {
                // The extra parentheses around the first iterator keep this from being parsed as
                // the declaration of a function.
                std::string whole((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
                damage(whole, file.kind);
                out << whole;
                return;
            }
        }
    }

    // The installed SoundFont's bytes, damaged as kind says. Its preset data comes last,
    // as the standard lays it out.
    static void damage(std::string& font, FontFile kind) {
        // RIFF numbers are little-endian, so the loop goes from the highest byte down: 10 01 00 00
        // gives 0x0110 = 272. The cast to unsigned char stops bytes of 0x80 and more from being
        // sign-extended into the bits above.
        const auto u32 = [&](std::size_t at) {
            std::uint32_t value = 0;
            for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(font[at + i]);
            return value;
        };
        const auto put32 = [&](std::size_t at, std::uint64_t value) {
            for (int i = 0; i < 4; ++i) font[at + i] = static_cast<char>(value >> (8 * i));
        };
        // The body of the sub-chunk id in the LIST chunk of that form: where it starts, its size.
        const auto find = [&](const char* form, const char* id) {
            // The walk starts behind the 12-byte RIFF header. A chunk is 8 bytes of tag and length
            // plus its body, so the next one is 8 + length further on. In a LIST the body opens
            // with the form's four letters, so its sub-chunks start at 12 and end at 8 + length.
            // No pad byte is added between chunks, so the lengths have to be even.
            for (std::size_t at = 12; at + 12 <= font.size(); at += 8 + u32(at + 4)) {
                if (font.compare(at + 8, 4, form) != 0) continue;
                for (std::size_t in = at + 12; in + 8 <= at + 8 + u32(at + 4); in += 8 + u32(in + 4))
                    if (font.compare(in, 4, id) == 0)
                        return std::pair<std::size_t, std::size_t>{in + 8, u32(in + 4)};
            }
            // ADD_FAILURE marks the test as failed and goes on. The fatal macros return without a
            // value, which a lambda that returns a pair does not allow. The pair's type is written
            // out in both places so that the deduced return types agree.
            ADD_FAILURE() << "no " << id << " in the " << form << " of " << Installed;
            return std::pair<std::size_t, std::size_t>{0, 0};
        };
        switch (kind) {
            case FontFile::SamplesPastTheData: {
                // The sample data is 16-bit, so half its byte count is the number of sample
                // points, the unit in which the headers count.
                const std::uint32_t points = find("sdta", "smpl").second / 2;
                const auto [at, size] = find("pdta", "shdr");
                // A sample header is 46 bytes, and asking for room for two leaves the last one,
                // the terminal record, alone. With three records, 138 bytes, offsets 0 and 46 pass
                // (46 + 92 = 138) and 92 does not.
                for (std::size_t record = at; record + 2 * 46 <= at + size; record += 46) {
                    // The fields follow the 20-byte sample name. The four positions stay in order,
                    // start, loop start, loop end, end, at 16, 24, 56 and 64 points past the data,
                    // so each header is consistent in itself and wrong only in where it points.
                    put32(record + 20, points + 16);  // start
                    put32(record + 24, points + 64);  // end
                    put32(record + 28, points + 24);  // loop start
                    put32(record + 32, points + 56);  // loop end
                }
                return;
            }
            case FontFile::NoPreset: {
                // phdr, pbag, pmod and pgen come first in the preset data: they give way to
                // the terminal records alone.
                const auto [phdr, phdrSize] = find("pdta", "phdr");
                const auto [pgen, pgenSize] = find("pdta", "pgen");
                // The terminal preset record, the last 38 bytes of phdr, is kept from the font,
                // and the other three are zeros. The zeros are built as counted strings because a
                // literal would end at its first zero byte. The four bytes after each tag are
                // placeholders for the lengths.
                std::string terminal =
                    std::string("phdr") + std::string(4, '\0') + font.substr(phdr + phdrSize - 38, 38) +
                    "pbag" + std::string(4, '\0') + std::string(4, '\0') + "pmod" + std::string(4, '\0') +
                    std::string(10, '\0') + "pgen" + std::string(4, '\0') + std::string(4, '\0');
                std::size_t at = 0;
                // The lengths go in at offset 4 of each sub-chunk, which start at 0, 46, 58 and
                // 76. The sizes must match the records laid out above; together they make 88
                // bytes.
                for (const std::size_t size : {38u, 4u, 10u, 4u}) {
                    put32Into(terminal, at + 4, size);
                    at += 8 + size;
                }
                // The bag index lies 24 bytes into the record, which itself follows the 8-byte
                // chunk header. It counted the bags just dropped, and with a single bag record
                // left it has to be 0.
                terminal[8 + 24] = terminal[8 + 25] = '\0';  // the terminal preset's first bag: 0
                // The stretch replaced runs from phdr's tag to the end of pgen's body, so it takes
                // along whatever lies between the two. What follows it, the instruments and sample
                // headers, moves up unchanged.
                font.replace(phdr - 8, pgen + pgenSize - (phdr - 8), terminal);
                // The LIST header is 12 bytes: tag, length and form. phdr itself has not moved, so
                // its old offset still holds. Both enclosing lengths must shrink with the data,
                // and the first can be taken up to the file's end only because this LIST is the
                // last chunk.
                const std::size_t pdta = phdr - 8 - 12;
                put32(pdta + 4, font.size() - pdta - 8);
                put32(4, font.size() - 8);
                return;
            }
            case FontFile::NotASoundFont:
                // The replacement is exactly 12 characters long, so the tag, length and form are
                // gone while the rest of the file keeps its place.
                font.replace(0, 12, "not a sound!");
                return;
            default:
                return;
        }
    }
    // put32 writes into the font it captured; this one takes the string, for the terminal records
    // that are built apart from it.
    static void put32Into(std::string& bytes, std::size_t at, std::uint64_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    }

    TempDir root;
};

TEST_P(DamagedSoundFonts, AFileThatFailsToLoadIsPassedOverAndNoneLoadingNamesTheFirst) {
    const DamagedFontCase& c = GetParam();
    SystemServicesOptions options = noSystems();
    // The folders are created even for a case without files, and pushed in index order, which is
    // the order they are searched in.
    for (int i = 0; i < c.folders; ++i) {
        fs::create_directories(folder(i));
        options.synth.soundFontDirs.push_back(folder(i));
    }
    for (const FolderFile& file : c.files) make(file);

    // The capture starts before the services exist, so that anything printed during the load is in
    // it.
    testing::StderrCapture stderrText;
    SystemMidiServices services(options);
    // Waiting comes before the opens, so that they report the outcome of a finished load and not
    // the answer given while one is under way.
    EXPECT_EQ(services.synth().waitUntilReady(10s), !c.plays.empty());
    MidiOutHandle handle = 0;
    EXPECT_EQ(services.open(&handle, 0), c.opened);
    EXPECT_EQ(services.open(&handle, MidiMapperId), c.opened);
    if (c.plays.empty()) {
        EXPECT_EQ(services.synth().soundFont(), std::nullopt);
    } else {
        // The path must be the one in the searched folder, although a good file there is a link to
        // the installed one.
        EXPECT_EQ(services.synth().soundFont(), place(c.plays));
        EXPECT_EQ(services.shortMsg(handle, 0x007F3590), result::NoError);
        // What loaded sounds: a damaged file passed over is not played in silence.
        std::vector<float> left(4800), right(4800);
        ASSERT_TRUE(services.synth().renderOffline(left.data(), right.data(), 4800));
        double energy = 0;
        for (const float sample : left) energy += double{sample} * sample;
        // This is the mean square of the left channel. The limit of 1e-6 corresponds to an RMS
        // level of 0.001.
        EXPECT_GT(energy / 4800, 1e-6) << "the note on the loaded file made no sound";
    }
    if (!c.named.empty()) {
        const std::string text = errorText(services, result::SoundFontDamaged);
        const std::string path = place(c.named).string();
        EXPECT_NE(text.find("damaged"), std::string::npos) << text;
        // This one is fatal because the next line subtracts the sizes: with a shorter text the
        // difference would wrap around and substr would throw.
        ASSERT_GE(text.size(), path.size()) << text;
        EXPECT_EQ(text.substr(text.size() - path.size()), path) << "the text ends with the file's path";
    }
    EXPECT_EQ(stderrText.text(), "") << "the failed loads print nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DamagedSoundFonts,
    ::testing::Values(
        DamagedFontCase{"TruncatedDefaultBeforeAGoodOne",
                        1,
                        {{0, "default-GM.sf2", FontFile::Truncated}, {0, "FluidR3_GM.sf2", FontFile::Good}},
                        result::NoError,
                        "0/FluidR3_GM.sf2",
                        ""},
        DamagedFontCase{"TruncatedDefaultBeforeAGoodOneInALaterFolder",
                        2,
                        {{0, "default-GM.sf2", FontFile::Truncated}, {1, "TimGM6mb.sf2", FontFile::Good}},
                        result::NoError,
                        "1/TimGM6mb.sf2",
                        ""},
        DamagedFontCase{"CorruptBodyAlone",
                        1,
                        {{0, "default-GM.sf2", FontFile::CorruptBody}},
                        result::SoundFontDamaged,
                        "",
                        "0/default-GM.sf2"},
        // Name before folder: the later folder's default-GM.sf2 is the first one tried.
        DamagedFontCase{
            "EveryFileDamagedNamesTheFirstTried",
            2,
            {{0, "FluidR3_GM.sf2", FontFile::Truncated}, {1, "default-GM.sf2", FontFile::CorruptBody}},
            result::SoundFontDamaged,
            "",
            "1/default-GM.sf2"},
        // Faults guarded: files that FluidSynth loads and plays silence from, taken for good
        // ones, so that no box tells of them and a good file behind them is never tried.
        DamagedFontCase{
            "SamplesPastTheDataBeforeAGoodOne",
            1,
            {{0, "default-GM.sf2", FontFile::SamplesPastTheData}, {0, "FluidR3_GM.sf2", FontFile::Good}},
            result::NoError,
            "0/FluidR3_GM.sf2",
            ""},
        DamagedFontCase{"SamplesPastTheDataAlone",
                        1,
                        {{0, "default-GM.sf2", FontFile::SamplesPastTheData}},
                        result::SoundFontDamaged,
                        "",
                        "0/default-GM.sf2"},
        DamagedFontCase{"NoPresetBeforeAGoodOneInALaterFolder",
                        2,
                        {{0, "default-GM.sf2", FontFile::NoPreset}, {1, "TimGM6mb.sf2", FontFile::Good}},
                        result::NoError,
                        "1/TimGM6mb.sf2",
                        ""},
        DamagedFontCase{"NoPresetAlone",
                        1,
                        {{0, "FluidR3_GM.sf2", FontFile::NoPreset}},
                        result::SoundFontDamaged,
                        "",
                        "0/FluidR3_GM.sf2"},
        // Fault guarded: a file under a SoundFont's name that is no SoundFont at all taken
        // for no SoundFont installed ("found no SoundFont", the package to install).
        DamagedFontCase{"NotASoundFontAlone",
                        1,
                        {{0, "default-GM.sf2", FontFile::NotASoundFont}},
                        result::SoundFontDamaged,
                        "",
                        "0/default-GM.sf2"},
        DamagedFontCase{"NotASoundFontBeforeAGoodOne",
                        1,
                        {{0, "default-GM.sf2", FontFile::NotASoundFont}, {0, "TimGM6mb.sf2", FontFile::Good}},
                        result::NoError,
                        "0/TimGM6mb.sf2",
                        ""},
        DamagedFontCase{"EveryKindDamagedNamesTheFirstTried",
                        2,
                        {{0, "FluidR3_GM.sf2", FontFile::NoPreset},
                         {1, "default-GM.sf2", FontFile::NotASoundFont},
                         {1, "TimGM6mb.sf2", FontFile::SamplesPastTheData}},
                        result::SoundFontDamaged,
                        "",
                        "1/default-GM.sf2"},
        DamagedFontCase{"EmptyFolder", 1, {}, result::NoSoundFont, "", ""}),
    [](const auto& info) { return info.param.label; });

// Whether text is whole UTF-8 characters, none cut at its end.
bool wholeUtf8(const std::string& text) {
    // Steps from one lead byte to the next by the length it announces. A continuation byte in lead
    // position has length 0 and fails. A character cut at the end carries i past the size: "a\xC3"
    // goes 0, 1, 3 with a size of 2. Bytes inside a character are stepped over without a look at
    // their values.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        if (length == 0) return false;
        i += length;
    }
    return i == text.size();
}

TEST(SynthesizerFailures, ADamagedSoundFontsLongPathLosesOnlyItsEndToTheTextBuffer) {
    TempDir root;
    std::string longName;
    // 120 bytes in one folder name: short enough for common file systems, which allow 255, and
    // long enough that the message cannot fit its buffer.
    for (int i = 0; i < 60; ++i) longName += "\xC3\xA9";  // é: two bytes each
    const fs::path dir = root.path() / longName;
    fs::create_directories(dir);
    // The header contains zero bytes, so its length is given explicitly. The stream is a
    // temporary, closed at the end of this statement, so the file is complete before the services
    // look for it.
    std::ofstream(dir / "default-GM.sf2", std::ios::binary)
        << std::string("RIFF\x00\x10\x00\x00sfbk", 12) << std::string(4096, 'x');
    SystemServicesOptions options = noSystems();
    options.synth.soundFontDirs = {dir};
    SystemMidiServices services(options);
    EXPECT_FALSE(services.synth().waitUntilReady(10s));
    MidiOutHandle handle = 0;
    ASSERT_EQ(services.open(&handle, 0), result::SoundFontDamaged);

    const std::string path = (dir / "default-GM.sf2").string();
    const std::string text = errorText(services, result::SoundFontDamaged);
    // A full buffer holds MaxErrorText - 1 bytes before the terminator. Dropping a cut UTF-8
    // character frees at most 3 more, the incomplete part of a 4-byte one, which gives the limit
    // of MaxErrorText - 4.
    EXPECT_GE(text.size(), MaxErrorText - 4) << "only a cut character's bytes are left free";
    const std::size_t colon = text.find(": /");
    ASSERT_NE(colon, std::string::npos) << text;
    EXPECT_EQ(text.substr(0, colon),
              "The synthesizer's SoundFont is damaged. Reinstall it, then restart Zelbrin");
    // The 2 is the colon and the space. Whatever follows them must equal the same number of bytes
    // from the start of the path, so the fixed sentence stays whole and the path alone is
    // shortened.
    EXPECT_EQ(path.substr(0, text.size() - colon - 2), text.substr(colon + 2)) << "the path's start, cut";
    EXPECT_TRUE(wholeUtf8(text)) << text;
}

// The driver names as the options take them, and the way the error text shows them: "jack" becomes
// "JACK", while an unknown name is shown as given.
struct AudioCase {
    std::vector<std::string> drivers;
    std::string named;  // what the text says was tried
};

void PrintTo(const AudioCase& c, std::ostream* os) {
    *os << c.named;
}

class NoAudioOutput : public ::testing::TestWithParam<AudioCase> {};

TEST_P(NoAudioOutput, FailsTheOpenFastAndSilentlyNamingWhatWasTried) {
    pointJackAtNoServer();
    testing::StderrCapture stderrText;
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    {
        // The services live in this inner block so that their destruction, too, falls under the
        // time limit and the stderr check below it.
        SystemServicesOptions options = noSystems();
        // Offline rendering needs no audio driver, so it has to be off for the open to try one.
        options.synth.offline = false;
        options.synth.audioDrivers = GetParam().drivers;
        SystemMidiServices services(options);
        MidiOutHandle handle = 0;
        EXPECT_EQ(services.open(&handle, MidiMapperId), result::NoAudio);
        EXPECT_EQ(services.open(&handle, 0), result::NoAudio);
        EXPECT_EQ(handle, 0u);
        text = errorText(services, result::NoAudio);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(stderrText.text(), "");
    EXPECT_NE(text.find("(tried " + GetParam().named + ")"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoAudioOutput,
                         ::testing::Values(AudioCase{{"jack"}, "JACK"},
                                           // a driver FluidSynth lacks is named and passed over
                                           AudioCase{{"no-such-driver", "jack"}, "no-such-driver, JACK"},
                                           // the file driver is never a fallback
                                           AudioCase{{"file"}, "none"}));

// A result whose destruction says on which thread it happened.
struct Witness {
    explicit Witness(std::shared_ptr<std::atomic<std::thread::id>> at) : destroyedOn(std::move(at)) {}
    // Moving leaves the source's pointer null, so a moved-from Witness records nothing when it
    // dies, and the id stored comes from the object that held the result last. Declaring this
    // constructor also rules out copies.
    Witness(Witness&& other) noexcept = default;
    ~Witness() {
        if (destroyedOn != nullptr) destroyedOn->store(std::this_thread::get_id());
    }
    std::shared_ptr<std::atomic<std::thread::id>> destroyedOn;
};

TEST(BoundedCalls, AResultInTimeIsTheCallersAndALateOneIsDestroyedOnItsOwnThread) {
    auto destroyedOn = std::make_shared<std::atomic<std::thread::id>>();
    {
        // The result lives in this block, so it is destroyed at the closing brace and the check
        // after it finds this thread's id.
        std::optional<Witness> quick =
            callBefore(SteadyClock::now() + 5s, [destroyedOn] { return Witness(destroyedOn); });
        ASSERT_TRUE(quick.has_value());
        EXPECT_FALSE(abandonedBlockedCalls());
    }
    EXPECT_EQ(destroyedOn->load(), std::this_thread::get_id());

    // A call that blocks until released, as one on a stalled server does.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    // A count for one server beside the overall one: it stands at 1 while the abandoned call is
    // still blocked and returns to 0 once it ends.
    const BlockedCallCount server = std::make_shared<std::atomic<int>>(0);
    const auto start = SteadyClock::now();
    std::optional<Witness> late = callBefore(
        start + 100ms,
        [&, destroyedOn] {
            // This runs on past the deadline, on its own thread, and uses mutex, changed and
            // released by reference. They have to outlive it, which is why the test releases the
            // call and waits for its end before returning. destroyedOn is captured by value and
            // shared instead.
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return released; });
            return Witness(destroyedOn);
        },
        server);
    EXPECT_FALSE(late.has_value());
    EXPECT_GE(SteadyClock::now() - start, 100ms);
    EXPECT_LT(SteadyClock::now() - start, 1s) << "given up at its deadline";
    EXPECT_TRUE(abandonedBlockedCalls());
    EXPECT_EQ(server->load(), 1);

    // The quick result left this thread's id here. The empty id names no thread, so a different
    // value later proves that the late result was destroyed.
    destroyedOn->store(std::thread::id());
    {
        // Setting the flag under the lock keeps the waiting thread from missing it between testing
        // the condition and going to sleep. The lock is given up before the notify, so the woken
        // thread can take it at once.
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    // The checks after this read destroyedOn without waiting again, so the late result has to be
    // destroyed before its call stops being counted.
    EXPECT_TRUE(testing::waitFor([] { return !abandonedBlockedCalls(); }, 5s));
    EXPECT_EQ(server->load(), 0);
    EXPECT_NE(destroyedOn->load(), std::thread::id()) << "the late result was destroyed";
    EXPECT_NE(destroyedOn->load(), std::this_thread::get_id()) << "on the call's own thread";
}

TEST(MissingMidiSystems, ContributeNoPortsAndPrintNothing) {
    pointJackAtNoServer();
    testing::StderrCapture stderrText;
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t count = 0;
    {
        SystemServicesOptions options = noSystems();
        options.useAlsa = true;
        options.useJack = true;
        SystemMidiServices services(options);
        // The count is taken out of the block, so that making the services, listing the ports and
        // closing down are all inside the time and stderr checks.
        count = services.getNumDevs();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(stderrText.text(), "");
    // On a machine with an ALSA sequencer other ports may be listed, so the exact count is checked
    // only without one.
    if (!alsaSequencerAvailable()) {
        EXPECT_EQ(count, 1u) << "only the synthesizer";
    }
}

}  // namespace
}  // namespace zelbrin::midi
