// The real program run with a table of command lines, without a display, a JACK server
// or ALSA: its exit status and exactly what it prints to stdout and stderr; then what an
// export leaves on disk when it succeeds and when its write fails, and that the window
// still starts on Qt's offscreen platform.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "zelbrin/version.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

struct Outcome {
    int status = -1;  // the exit status; -1 when it did not end in time or was killed
    std::string out;
    std::string err;
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Environment {
    std::vector<std::pair<std::string, std::string>> set;
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

// A scratch folder of the test's own; the program runs there with a runtime folder in
// it, no display, and a JACK server name that no server has (and none is started).
class Scratch {
public:
    Scratch() : path_(fs::temp_directory_path() / ("zelbrin-program-test-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_ / "runtime");
        fs::permissions(path_ / "runtime", fs::perms::owner_all);
    }
    ~Scratch() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Starts the program with arguments; waits up to timeout for it to end unless whileRunning
// is given, which then runs while the program does and ends it (the result's status is then
// the status after SIGTERM).
Outcome runProgram(const Scratch& scratch, const std::vector<std::string>& arguments,
                   const Environment& environment = {},
                   std::chrono::seconds timeout = std::chrono::seconds(60),
                   const std::function<void(pid_t)>& whileRunning = nullptr) {
    const fs::path out = scratch.path() / "stdout", err = scratch.path() / "stderr";
    std::vector<std::string> argv{ZELBRIN_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
            unsetenv(name);
        setenv("XDG_RUNTIME_DIR", (scratch.path() / "runtime").c_str(), 1);
        setenv("JACK_DEFAULT_SERVER", ("zelbrin-none-" + std::to_string(getpid())).c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        for (const auto& [name, value] : environment.set) setenv(name.c_str(), value.c_str(), 1);
        if (environment.fileSizeLimit != RLIM_INFINITY) {
            // The write beyond the limit fails with EFBIG rather than ending the process.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{environment.fileSizeLimit, environment.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0 || chdir(scratch.path().c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    Outcome run;
    if (pid < 0) return run;
    if (whileRunning) {
        whileRunning(pid);
        kill(pid, SIGTERM);
    }
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = readAll(out);
    run.err = readAll(err);
    return run;
}

const std::string Hint = "Try 'zelbrin --help' for more information.\n";
// The devices of a machine with neither a JACK server nor the ALSA sequencer.
const std::string BuiltInDevices = "0\tMIDI Mapper\n1\tZelbrin GM Synthesizer\n";
const std::string Pianos =
    "  0\tAcoustic Grand Piano\n  1\tBright Acoustic Piano\n  2\tElectric Grand Piano\n  3\tHonky Tonk "
    "Piano\n"
    "  4\tElectric Piano 1\n  5\tElectric Piano 2\n";

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    int status;
    ::testing::Matcher<std::string> out;
    ::testing::Matcher<std::string> err;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CommandLines : public ::testing::TestWithParam<Case> {
protected:
    Scratch scratch;
};

TEST_P(CommandLines, EndWithTheirStatusAndOutputs) {
    const Case& c = GetParam();
    const Outcome run = runProgram(scratch, c.arguments, c.environment);
    EXPECT_EQ(run.status, c.status);
    EXPECT_THAT(run.out, c.out);
    EXPECT_THAT(run.err, c.err);
}

const Environment Offscreen{{{"QT_QPA_PLATFORM", "offscreen"}}};

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLines,
    ::testing::Values(
        Case{"help", {"--help"}, {}, 0, StartsWith("Usage: zelbrin [OPTION]...\n"), ""},
        Case{"h", {"-h"}, {}, 0, HasSubstr("\n  -v, --version "), ""},
        Case{"version", {"--version"}, {}, 0, std::string("Zelbrin ") + zelbrin::VersionString + "\n", ""},
        Case{"v", {"-v"}, {}, 0, std::string("Zelbrin ") + zelbrin::VersionString + "\n", ""},
        Case{"unknown option", {"--foo"}, {}, 2, "", "zelbrin: unknown option '--foo'\n" + Hint},
        Case{"unknown option with a display",
             {"--foo"},
             Offscreen,
             2,
             "",
             "zelbrin: unknown option '--foo'\n" + Hint},
        Case{"unknown short option", {"-q"}, {}, 2, "", "zelbrin: unknown option '-q'\n" + Hint},
        Case{"missing value",
             {"--instrument"},
             {},
             2,
             "",
             "zelbrin: missing value after '--instrument'\n" + Hint},
        Case{"a value for a flag",
             {"--list-demos=all"},
             {},
             2,
             "",
             "zelbrin: unexpected value after '--list-demos'\n" + Hint},
        Case{"stray argument", {"polka"}, {}, 2, "", "zelbrin: unexpected argument 'polka'\n" + Hint},
        Case{"channel out of range",
             {"--channel", "17"},
             {},
             2,
             "",
             "zelbrin: invalid value '17' for '--channel': a whole number from 1 to 16\n" + Hint},
        Case{"octave out of range",
             {"--octave=5"},
             {},
             2,
             "",
             "zelbrin: invalid value '5' for '--octave': a whole number from -4 to 3\n" + Hint},
        Case{"velocity out of range",
             {"--velocity", "0"},
             {},
             2,
             "",
             "zelbrin: invalid value '0' for '--velocity': a whole number from 1 to 127\n" + Hint},
        Case{"bad seed",
             {"--export-demo", "random", "r.mid", "--seed", "ten"},
             {},
             2,
             "",
             "zelbrin: invalid value 'ten' for '--seed': a whole number from 0 to 18446744073709551615\n" +
                 Hint},
        Case{"unknown demo",
             {"--export-demo", "waltz", "w.mid"},
             {},
             2,
             "",
             "zelbrin: unknown demo 'waltz' after '--export-demo' (the demos: swanee, bird, banjo, polka, "
             "random)\n" +
                 Hint},
        Case{"no display",
             {},
             {},
             1,
             "",
             "zelbrin: no display to open the window on: DISPLAY is not set, and WAYLAND_DISPLAY is not "
             "set\n"},
        Case{"an X11 display that does not answer",
             {"--device", "1"},
             {{{"DISPLAY", ":93"}}},
             1,
             "",
             MatchesRegex(
                 "zelbrin: no display to open the window on: the X11 display ':93' does not answer, and "
                 "WAYLAND_DISPLAY is not set\n")},
        Case{"only X11 asked for",
             {"-platform", "xcb"},
             {},
             1,
             "",
             "zelbrin: no display to open the window on: DISPLAY is not set\n"},
        Case{"list devices", {"--list-devices"}, {}, 0, BuiltInDevices, ""},
        Case{"list demos",
             {"--list-demos"},
             {},
             0,
             "swanee\tSwanee River\nbird\tMocking Bird\nbanjo\tDueling Banjos\npolka\tPolka\nrandom\tRandom "
             "Voice\n",
             ""},
        Case{"export", {"--export-demo", "polka", "polka.mid"}, {}, 0, "", ""},
        Case{"export into a folder that does not exist",
             {"--export-demo", "polka", "no/such/folder/polka.mid"},
             {},
             1,
             "",
             "zelbrin: cannot write 'no/such/folder/polka.mid': No such file or directory\n"},
        Case{"export onto a folder",
             {"--export-demo", "bird", "runtime"},
             {},
             1,
             "",
             "zelbrin: cannot write 'runtime': Filename refers to a directory\n"},
        Case{"a device no entry names",
             {"--device", "Piano"},
             Offscreen,
             2,
             "",
             "zelbrin: '--device Piano' names no device; the devices are:\n  0\tMIDI Mapper\n  1\tZelbrin GM "
             "Synthesizer\n"},
        Case{"a device number beyond the list",
             {"--device", "2"},
             Offscreen,
             2,
             "",
             "zelbrin: '--device 2': there is no device 2; the devices are:\n  0\tMIDI Mapper\n  1\tZelbrin "
             "GM "
             "Synthesizer\n"},
        Case{"a device part two entries hold",
             {"--device", "m"},
             Offscreen,
             2,
             "",
             "zelbrin: '--device m' names 2 devices; give its number or more of its name:\n  0\tMIDI "
             "Mapper\n  "
             "1\tZelbrin GM Synthesizer\n"},
        Case{"an instrument part six entries hold",
             {"--instrument", "PIANO", "--device", "0"},
             Offscreen,
             2,
             "",
             "zelbrin: '--instrument PIANO' names 6 instruments; give its number or more of its name:\n" +
                 Pianos},
        Case{"an instrument number beyond 127",
             {"--instrument", "128"},
             Offscreen,
             2,
             "",
             StartsWith("zelbrin: '--instrument 128': there is no instrument 128; the instruments are:\n  "
                        "0\tAcoustic Grand Piano\n")}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

class Export : public ::testing::Test {
protected:
    Scratch scratch;
};

TEST_F(Export, WritesAStandardMidiFileOverWhatWasThere) {
    const fs::path file = scratch.path() / "polka.mid";
    std::ofstream(file) << std::string(5000, 'x');
    const Outcome run = runProgram(scratch, {"--export-demo", "polka", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = readAll(file);
    EXPECT_EQ(bytes.substr(0, 14), std::string("MThd\0\0\0\6\0\0\0\1\1\x77", 14));
    EXPECT_LT(bytes.size(), 5000u);
    // Readable by others as any file the user makes (the umask decides).
    EXPECT_NE(fs::status(file).permissions() & fs::perms::others_read, fs::perms::none);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator{}), 4)
        << "polka.mid, stdout, stderr and runtime only";
}

// The fault guarded: a write that fails part way (here at a file size limit of 1 KiB, the
// file being larger) leaving a truncated file, or a temporary one, behind.
TEST_F(Export, AFailedWriteLeavesTheOldFileAndNothingElse) {
    const fs::path folder = scratch.path() / "out";
    fs::create_directories(folder);
    const fs::path file = folder / "polka.mid";
    std::ofstream(file) << "the old file";
    Environment limited;
    limited.fileSizeLimit = 1024;
    const Outcome run = runProgram(scratch, {"--export-demo", "polka", file.string()}, limited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zelbrin: cannot write '" + file.string() + "': File too large\n");
    EXPECT_EQ(readAll(file), "the old file");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
}

TEST_F(Export, ARandomRunIsTheSameForOneSeed) {
    const fs::path a = scratch.path() / "a.mid", b = scratch.path() / "b.mid";
    ASSERT_EQ(runProgram(scratch, {"--export-demo", "random", a.string(), "--seed", "7"}).status, 0);
    ASSERT_EQ(runProgram(scratch, {"--seed=7", "--export-demo=random", b.string()}).status, 0);
    EXPECT_EQ(readAll(a), readAll(b));
}

// QT_QPA_PLATFORM=offscreen and -platform offscreen: the window starts without a
// display (the widget tests run so), until it is asked to end.
class OffscreenWindow : public ::testing::TestWithParam<bool> {
protected:
    Scratch scratch;
};

TEST_P(OffscreenWindow, StartsAndEndsOnSigterm) {
    const bool byArgument = GetParam();
    const Environment environment = byArgument ? Environment{} : Offscreen;
    const std::vector<std::string> arguments =
        byArgument ? std::vector<std::string>{"-platform", "offscreen"} : std::vector<std::string>{};
    bool ranOn = false;
    const Outcome run = runProgram(scratch, arguments, environment, std::chrono::seconds(30), [&](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ranOn = waitpid(pid, nullptr, WNOHANG) == 0;
    });
    EXPECT_TRUE(ranOn) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("no display")));
}

INSTANTIATE_TEST_SUITE_P(Platform, OffscreenWindow, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ByArgument" : "ByEnvironment";
                         });

}  // namespace
