// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as the program reads it, in process: what each argument list asks
// for, or the one line that names what is wrong with it.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "zelbrin/version.h"

namespace zelbrin::cli {
namespace {

// Feeds argument lists to parseCommandLine and compares what comes back, then checks the help and
// version texts. Each Case is one run of the same parameterized test. With an empty error text the
// line must parse to the given action and pass the case's own check, if it has one; otherwise
// there must be no command line and exactly that message. The accepted and the refused cases stand
// in two tables, and small factories build the checks on parsed values that several cases share.
struct Case {
    const char* name;
    std::vector<const char*> arguments;  // after the program's name
    // Refused cases put {} here; the test returns before it would compare the action.
    Action action;                       // when error is empty
    // Must not be null, as the test reads its first character to choose between the two outcomes.
    const char* error;                   // "" when the line is taken
    // Left empty where the action alone says enough; the test calls it only when it is set.
    std::function<void(const CommandLine&)> check = nullptr;
};

// GoogleTest finds this by the argument's namespace and prints the case's name in its messages.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// GoogleTest takes only letters, digits and underscores in these names, and they must be unique
// within a table. "octave -5" becomes "octave__5", so two names that differ only in punctuation
// would collide.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        // The cast matters for bytes above 127: where char is signed they would be negative, which
        // isalnum does not allow.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// Needs no state of its own; it gives both tables one suite to instantiate.
class ParseCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(ParseCommandLine, TakesTheLineOrNamesWhatIsWrong) {
    const Case& c = GetParam();
    // The program's name comes first, as in Qt's own argument list, so the cases can leave it out.
    QStringList arguments{QStringLiteral("zelbrin")};
    for (const char* argument : c.arguments) arguments += QString::fromUtf8(argument);
    const ParseResult result = parseCommandLine(arguments);
    if (*c.error != '\0') {
        EXPECT_FALSE(result.commandLine.has_value());
        // The whole message is compared, so a change to its wording, its quotes or a range in it
        // must be made in the table as well.
        EXPECT_EQ(result.error.toStdString(), c.error);
        return;
    }
    // ASSERT, not EXPECT: the lines below dereference the optional. On failure it prints the
    // parser's message, which tells why the line was refused.
    ASSERT_TRUE(result.commandLine.has_value()) << result.error.toStdString();
    EXPECT_EQ(result.commandLine->action, c.action);
    if (c.check) c.check(*result.commandLine);
}

// The lambda keeps only the pointer and runs long after the table is built, so the text must
// outlive it, as a string literal does.
const auto device = [](const char* expected) {
    return [expected](const CommandLine& line) { EXPECT_EQ(line.device.toStdString(), expected); };
};
// Leaving out the seed is a check too: the parsed line must then hold no seed at all, not merely
// some value that goes unnoticed.
const auto exported = [](const char* demo, const char* file,
                         std::optional<std::uint64_t> seed = std::nullopt) {
    return [=](const CommandLine& line) {
        EXPECT_EQ(line.demo.toStdString(), demo);
        EXPECT_EQ(line.file.toStdString(), file);
        EXPECT_EQ(line.seed, seed);
    };
};

// Takes the channel as the program stores it, one less than the user types: "--channel 3" is
// checked with playing(2, ...), and "--channel=16" with 15.
const auto playing = [](int channel, int octave, int velocity) {
    return [=](const CommandLine& line) {
        EXPECT_EQ(line.playing.channel, channel) << "channels count from 0 inside";
        EXPECT_EQ(line.playing.octave, octave);
        EXPECT_EQ(line.playing.velocity, velocity);
    };
};

// Lines that must be accepted. "--octave=-2" and "--octave" followed by "-4" both pass, so a value
// that begins with a dash isn't mistaken for an option. "-vh" is two short options, of which help
// wins. In the last case "fusion" has to be taken as the value of -style, or it would be a stray
// argument like "piano" in the other table.
INSTANTIATE_TEST_SUITE_P(
    Taken, ParseCommandLine,
    ::testing::Values(
        Case{"nothing starts the window",
             {},
             Action::StartWindow,
             "",
             [](const CommandLine& l) {
                 // The defaults of a bare start: no device or instrument named, MIDI passed on,
                 // and the same values as "--channel 1 --octave 0 --velocity 127" would give.
                 EXPECT_TRUE(l.device.isEmpty());
                 EXPECT_TRUE(l.instrument.isEmpty());
                 EXPECT_TRUE(l.midiThrough);
                 EXPECT_EQ(l.playing.channel, 0);
                 EXPECT_EQ(l.playing.octave, 0);
                 EXPECT_EQ(l.playing.velocity, 127);
             }},
        Case{"the MIDI input not passed on",
             {"--no-midi-through", "--device", "1"},
             Action::StartWindow,
             "",
             [](const CommandLine& l) {
                 // The flag clears a setting that is on by default. The options after it are still
                 // read, and the device stays the text "1" at this stage.
                 EXPECT_FALSE(l.midiThrough);
                 EXPECT_EQ(l.device.toStdString(), "1");
             }},
        Case{"channel, octave and velocity",
             {"--channel", "3", "--octave=-2", "--velocity", "64"},
             Action::StartWindow,
             "",
             playing(2, -2, 64)},
        Case{"the ends of their ranges",
             {"--channel=16", "--octave", "+3", "--velocity=1"},
             Action::StartWindow,
             "",
             playing(15, 3, 1)},
        Case{"the other ends",
             {"--channel", "1", "--octave", "-4", "--velocity", "127"},
             Action::StartWindow,
             "",
             playing(0, -4, 127)},
        Case{"help", {"--help"}, Action::Help, ""}, Case{"h", {"-h"}, Action::Help, ""},
        Case{"version", {"--version"}, Action::Version, ""}, Case{"v", {"-v"}, Action::Version, ""},
        Case{"short options compacted", {"-vh"}, Action::Help, ""},
        Case{"help wins over a command", {"--list-devices", "--help"}, Action::Help, ""},
        Case{"list devices", {"--list-devices"}, Action::ListDevices, ""},
        Case{"list demos", {"--list-demos"}, Action::ListDemos, ""},
        Case{"device and instrument",
             {"--device", "2", "--instrument", "banjo"},
             Action::StartWindow,
             "",
             [](const CommandLine& l) {
                 // Both are kept as typed, whether a number or a name; parsing doesn't turn "2"
                 // into an index.
                 EXPECT_EQ(l.device.toStdString(), "2");
                 EXPECT_EQ(l.instrument.toStdString(), "banjo");
             }},
        Case{"a value after '='", {"--device=Synth B:in"}, Action::StartWindow, "", device("Synth B:in")},
        Case{"the last value counts",
             {"--device", "a", "--device", "b"},
             Action::StartWindow,
             "",
             device("b")},
        Case{"export",
             {"--export-demo", "polka", "out.mid"},
             Action::ExportDemo,
             "",
             exported("polka", "out.mid")},
        Case{"the file before the option",
             {"out.mid", "--export-demo", "polka"},
             Action::ExportDemo,
             "",
             exported("polka", "out.mid")},
        Case{"a file that looks like an option, after --",
             {"--export-demo", "polka", "--", "-x.mid"},
             Action::ExportDemo,
             "",
             exported("polka", "-x.mid")},
        Case{"a seed",
             {"--export-demo=random", "r.mid", "--seed", "42"},
             Action::ExportDemo,
             "",
             exported("random", "r.mid", 42)},
        Case{"the largest seed",
             {"--export-demo", "random", "r.mid", "--seed=18446744073709551615"},
             Action::ExportDemo,
             "",
             exported("random", "r.mid", 18446744073709551615ull)},
        Case{"Qt's platform and display",
             {"-platform", "offscreen", "--display", ":3"},
             Action::StartWindow,
             "",
             [](const CommandLine& l) {
                 // One dash or two, these options are recognized, and their values are kept in the
                 // parsed line. The style options of the next case are accepted too, but there
                 // only the device is checked.
                 EXPECT_EQ(l.platform.toStdString(), "offscreen");
                 EXPECT_EQ(l.display.toStdString(), ":3");
             }},
        Case{"Qt's style options go to Qt",
             {"-style", "fusion", "-reverse", "-stylesheet=a.qss", "--device", "1"},
             Action::StartWindow,
             "",
             device("1")}),
    caseName);

// Lines that must be refused, each with its full message. Numbers are tried just outside their
// range: channels 0 and 17, octaves -5 and 4, velocities 0 and 128, and a seed one above the
// largest that the other table accepts. "-device" is read as a row of short options, so the
// message names "-d", while "-vq" gets past the known v and names "-q". An empty file name counts
// as none, and after "--" even "-platform" is a plain argument.
INSTANTIATE_TEST_SUITE_P(
    Refused, ParseCommandLine,
    ::testing::Values(
        Case{"an unknown long option", {"--foo"}, {}, "unknown option '--foo'"},
        Case{"an unknown short option", {"-x"}, {}, "unknown option '-x'"},
        Case{"an unknown option beside a known one", {"-vq"}, {}, "unknown option '-q'"},
        Case{"a long option with one dash", {"-device", "2"}, {}, "unknown option '-d'"},
        Case{"a value missing", {"--device"}, {}, "missing value after '--device'"},
        Case{"a value for a flag", {"--help=yes"}, {}, "unexpected value after '--help'"},
        Case{"a Qt option's value missing", {"-platform"}, {}, "missing value after '-platform'"},
        Case{"a stray argument", {"piano"}, {}, "unexpected argument 'piano'"},
        Case{"Qt's options after -- are ours", {"--", "-platform"}, {}, "unexpected argument '-platform'"},
        Case{"two commands",
             {"--list-devices", "--export-demo", "polka", "f.mid"},
             {},
             "'--list-devices' and '--export-demo' cannot be used together"},
        Case{"an unknown demo",
             {"--export-demo", "jazz", "f.mid"},
             {},
             "unknown demo 'jazz' after '--export-demo' (the demos: swanee, bird, banjo, polka, random)"},
        Case{"a demo's caption is not its key",
             {"--export-demo", "Polka", "f.mid"},
             {},
             "unknown demo 'Polka' after '--export-demo' (the demos: swanee, bird, banjo, polka, random)"},
        Case{"no file to export to",
             {"--export-demo", "polka"},
             {},
             "'--export-demo polka' needs the file to write"},
        Case{"an empty file name",
             {"--export-demo", "polka", ""},
             {},
             "'--export-demo polka' needs the file to write"},
        Case{"two files", {"--export-demo", "polka", "a.mid", "b.mid"}, {}, "unexpected argument 'b.mid'"},
        Case{"a seed alone", {"--seed", "1"}, {}, "'--seed' applies to '--export-demo random' only"},
        Case{"a seed for a fixed demo",
             {"--export-demo", "polka", "f.mid", "--seed", "1"},
             {},
             "'--seed' applies to '--export-demo random' only"},
        Case{"a seed that is no number",
             {"--export-demo", "random", "f.mid", "--seed", "x1"},
             {},
             "invalid value 'x1' for '--seed': a whole number from 0 to 18446744073709551615"},
        Case{"a seed beyond 64 bits",
             {"--export-demo", "random", "f.mid", "--seed", "18446744073709551616"},
             {},
             "invalid value '18446744073709551616' for '--seed': a whole number from 0 to "
             "18446744073709551615"},
        Case{"a negative seed",
             {"--export-demo", "random", "f.mid", "--seed", "-1"},
             {},
             "invalid value '-1' for '--seed': a whole number from 0 to 18446744073709551615"},
        Case{"a device for a command",
             {"--list-devices", "--device", "1"},
             {},
             "'--device' applies only when the window starts"},
        Case{"an instrument for an export",
             {"--export-demo", "polka", "f.mid", "--instrument", "1"},
             {},
             "'--instrument' applies only when the window starts"},
        Case{"an empty instrument", {"--instrument", ""}, {}, "'--instrument' needs a name or a number"},
        Case{"no pass-through for a command",
             {"--list-devices", "--no-midi-through"},
             {},
             "'--no-midi-through' applies only when the window starts"},
        Case{"a value for the pass-through flag",
             {"--no-midi-through=1"},
             {},
             "unexpected value after '--no-midi-through'"},
        Case{"channel 0",
             {"--channel", "0"},
             {},
             "invalid value '0' for '--channel': a whole number from 1 to 16"},
        Case{"channel 17",
             {"--channel=17"},
             {},
             "invalid value '17' for '--channel': a whole number from 1 to 16"},
        Case{"a channel that is no number",
             {"--channel", "two"},
             {},
             "invalid value 'two' for '--channel': a whole number from 1 to 16"},
        Case{"octave 4",
             {"--octave", "4"},
             {},
             "invalid value '4' for '--octave': a whole number from -4 to 3"},
        Case{"octave -5",
             {"--octave", "-5"},
             {},
             "invalid value '-5' for '--octave': a whole number from -4 to 3"},
        Case{"a fractional octave",
             {"--octave", "1.5"},
             {},
             "invalid value '1.5' for '--octave': a whole number from -4 to 3"},
        Case{"velocity 0",
             {"--velocity", "0"},
             {},
             "invalid value '0' for '--velocity': a whole number from 1 to 127"},
        Case{"velocity 128",
             {"--velocity", "128"},
             {},
             "invalid value '128' for '--velocity': a whole number from 1 to 127"},
        Case{"a sign alone",
             {"--velocity", "-"},
             {},
             "invalid value '-' for '--velocity': a whole number from 1 to 127"},
        Case{"a velocity missing", {"--velocity"}, {}, "missing value after '--velocity'"},
        Case{"a channel for a command",
             {"--list-devices", "--channel", "2"},
             {},
             "'--channel' applies only when the window starts"},
        Case{"an octave for an export",
             {"--export-demo", "polka", "f.mid", "--octave", "1"},
             {},
             "'--octave' applies only when the window starts"}),
    caseName);

// Ties the help to the options by their exact spelling, placeholders included, so an option
// renamed in the help must be changed here too.
TEST(HelpText, ListsEveryOptionAndTheExitStatuses) {
    const std::string help = helpText().toStdString();
    // Searching backwards from position 0 can match only at the very start, so this means "begins
    // with".
    EXPECT_EQ(help.rfind("Usage: zelbrin", 0), 0u);
    // The loop goes on after a miss, and the streamed option tells which one is absent.
    for (const char* option : {"-h, --help", "-v, --version", "--list-devices", "--device NAME|NUMBER",
                               "--instrument NUMBER|NAME", "--no-midi-through", "--channel N", "--octave N",
                               "--velocity N", "--list-demos", "--export-demo KEY FILE", "--seed N"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(help.find("Exit status:"), std::string::npos);
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        // The width is counted in bytes of UTF-8 without the newline, so a letter outside ASCII
        // takes more than one of the 80. The offending line is printed on failure.
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
        // Steps over the newline. A blank line has end equal to start and so a width of 0.
        start = end + 1;
    }
}

TEST(VersionText, IsTheAboutWindowsVersionThenTheLicenceNotice) {
    EXPECT_EQ(versionText().toStdString(),
              std::string("Zelbrin ") + VersionString +
                  "\n"
                  "Copyright (C) 2026 The Zelbrin authors\n"
                  "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                  "This is free software: you are free to change and redistribute it.\n"
                  "There is NO WARRANTY, to the extent permitted by law.\n");
}

}  // namespace
}  // namespace zelbrin::cli
