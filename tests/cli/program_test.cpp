// SPDX-License-Identifier: GPL-3.0-or-later
// The real program run with a table of command lines, without a display, a JACK server
// or ALSA: its exit status and exactly what it prints to stdout and stderr; then what an
// export leaves on disk when it succeeds and when its write fails, a table of the kinds
// of thing an export's FILE can name against what is left of each, and that the window
// still starts on Qt's offscreen platform.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>

#include "zelbrin/version.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// What one run left behind. The status stays -1 unless the program exited by itself, so it cannot
// be confused with a real exit status, which is never negative.
struct Outcome {
    int status = -1;  // the exit status; -1 when it did not end in time or was killed
    std::string out;
    std::string err;
};

// Returns an empty string for a file that cannot be opened as well as for an empty one, so a
// caller that must tell them apart has to check something else first. Binary mode keeps the bytes
// of a MIDI file as they are.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Environment {
    std::vector<std::pair<std::string, std::string>> set;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // A command the program runs under (its path and arguments follow these), or none.
    std::vector<std::string> wrapper = {};
};

// A scratch folder of the test's own; the program runs there with a runtime folder in
// it, no display, and a JACK server name that no server has (and none is started).
class Scratch {
public:
    Scratch() : path_(fs::temp_directory_path() / ("zelbrin-program-test-" + std::to_string(getpid()))) {
        // Clears what an earlier process with the same number may have left, since some tests
        // count the files in this folder.
        fs::remove_all(path_);
        fs::create_directories(path_ / "runtime");
        // Qt warns on stderr about a runtime folder that others can enter, and the tests compare
        // stderr exactly.
        fs::permissions(path_ / "runtime", fs::perms::owner_all);
    }
    ~Scratch() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Starts the program with arguments; waits up to timeout for it to end unless whileRunning
// is given, which then runs from the exec on while the program runs and ends it (the
// result's status is then the status after SIGTERM). ignoredSignals start out ignored.
Outcome runProgram(const Scratch& scratch, const std::vector<std::string>& arguments,
                   const Environment& environment = {},
                   std::chrono::seconds timeout = std::chrono::seconds(60),
                   const std::function<void(pid_t)>& whileRunning = nullptr,
                   const std::vector<int>& ignoredSignals = {}) {
    const fs::path out = scratch.path() / "stdout", err = scratch.path() / "stderr";
    std::vector<std::string> argv = environment.wrapper;
    argv.push_back(ZELBRIN_PROGRAM);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    // Closed by the exec: the parent's read ends once the program runs (or failed to start).
    int execed[2] = {-1, -1};
    if (pipe2(execed, O_CLOEXEC) != 0) return Outcome{};
    const pid_t pid = fork();
    if (pid == 0) {
        close(execed[0]);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                 "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR"})
            unsetenv(name);
        setenv("XDG_RUNTIME_DIR", (scratch.path() / "runtime").c_str(), 1);
        setenv("JACK_DEFAULT_SERVER", ("zelbrin-none-" + std::to_string(getpid())).c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        // English unless a case asks for a language.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
        setenv("LANG", "C.UTF-8", 1);
        for (const auto& [name, value] : environment.set) setenv(name.c_str(), value.c_str(), 1);
        // Started with these ignored, as nohup and a shell's background jobs start programs.
        for (const int ignored : ignoredSignals) signal(ignored, SIG_IGN);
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
        execvp(args[0], args.data());
        _exit(127);
    }
    Outcome run;
    close(execed[1]);
    char byte = 0;
    while (pid > 0 && read(execed[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(execed[0]);
    if (pid < 0) return run;
    // From the exec on.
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
// The version, then the notice GNU programs print under it.
const std::string VersionText =
    std::string("Zelbrin ") + zelbrin::VersionString +
    "\n"
    "Copyright (C) 2026 The Zelbrin authors\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
// The devices of a machine with neither a JACK server nor the ALSA sequencer.
const std::string BuiltInDevices = "0\tMIDI Mapper\n1\tZelbrin GM Synthesizer\n";
// The instruments that contain "piano" in any case, in the order of their numbers. The message
// must list exactly these six, so a change to the instrument names has to be repeated here.
const std::string Pianos =
    "  0\tAcoustic Grand Piano\n  1\tBright Acoustic Piano\n  2\tElectric Grand Piano\n  3\tHonky Tonk "
    "Piano\n"
    "  4\tElectric Piano 1\n  5\tElectric Piano 2\n";

// One command line with its environment and all that can be seen of the run. A plain string given
// for out or err must match completely, so "" demands silence; StartsWith and HasSubstr are for
// longer texts.
struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    int status;
    ::testing::Matcher<std::string> out;
    ::testing::Matcher<std::string> err;
};

// Keeps a failing row's message short: its name is printed in place of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// GoogleTest builds a new fixture for each row, so each one runs in a fresh folder and no exported
// file is met by the next.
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

// Lets a row get past the check for a display without having one, so that the program goes on to
// look up the device or instrument.
const Environment Offscreen{{{"QT_QPA_PLATFORM", "offscreen"}}};

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLines,
    ::testing::Values(
        Case{"help", {"--help"}, {}, 0, StartsWith("Usage: zelbrin [OPTION]...\n"), ""},
        Case{"h", {"-h"}, {}, 0, HasSubstr("\n  -v, --version "), ""},
        Case{"version", {"--version"}, {}, 0, VersionText, ""}, Case{"v", {"-v"}, {}, 0, VersionText, ""},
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
        // Fault guarded: Qt's abort (its lines, a core, status 134) for a platform it
        // has no plugin for.
        Case{"a platform Qt has no plugin for",
             {"-platform", "nonesuch"},
             {},
             1,
             "",
             MatchesRegex("zelbrin: no display to open the window on: Qt has no platform plugin 'nonesuch' "
                          "\\(it has [a-z0-9, -]*offscreen[a-z0-9, -]*\\)\n")},
        Case{"a platform Qt has no plugin for, from the environment",
             {},
             {{{"QT_QPA_PLATFORM", "nonesuch"}}},
             1,
             "",
             StartsWith("zelbrin: no display to open the window on: Qt has no platform plugin 'nonesuch' ")},
        // In the user's language: LANG, LC_MESSAGES over it, LANGUAGE's list over both, and
        // English where English comes first; Qt's own texts in the same language.
        Case{"help in German",
             {"--help"},
             {{{"LANG", "de_DE.UTF-8"}}},
             0,
             StartsWith("Aufruf: zelbrin [OPTION]...\n"),
             ""},
        Case{"an unknown option in French, from LC_MESSAGES",
             {"--foo"},
             {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}},
             2,
             "",
             "zelbrin: option inconnue « --foo »\nEssayez « zelbrin --help » pour plus d'informations.\n"},
        Case{"a missing value in Japanese, in Qt's words",
             {"--instrument"},
             {{{"LANGUAGE", "ja"}}},
             2,
             "",
             "zelbrin: '--instrument' の後の値が欠けています\n詳しくは 'zelbrin --help' "
             "を実行してください。\n"},
        Case{"English first in LANGUAGE",
             {"--foo"},
             {{{"LANGUAGE", "en:de"}, {"LANG", "de_DE.UTF-8"}}},
             2,
             "",
             "zelbrin: unknown option '--foo'\n" + Hint},
        Case{"no display in Spanish",
             {},
             {{{"LC_ALL", "es_ES.UTF-8"}}},
             1,
             "",
             "zelbrin: no hay pantalla donde abrir la ventana: DISPLAY no está definida y WAYLAND_DISPLAY no "
             "está definida\n"},
        Case{"the demos in Italian and Brazilian Portuguese",
             {"--list-demos"},
             {{{"LANGUAGE", "it:pt_BR"}}},
             0,
             "swanee\tSwanee River\nbird\tMocking Bird\nbanjo\tDueling Banjos\npolka\tPolka\nrandom\tSuono "
             "casuale\n",
             ""},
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
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program starts. Its 5000 bytes exceed the export, so old bytes left at the end would show in
    // the size check below.
    std::ofstream(file) << std::string(5000, 'x');
    const Outcome run = runProgram(scratch, {"--export-demo", "polka", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = readAll(file);
    // The length of 14 is given because the header contains zero bytes, at which a plain C string
    // would stop. It reads: a header of 6 bytes, format 0, one track, and 0x0177, which is 375
    // ticks per quarter note.
    EXPECT_EQ(bytes.substr(0, 14), std::string("MThd\0\0\0\6\0\0\0\1\1\x77", 14));
    EXPECT_LT(bytes.size(), 5000u);
    // Readable by others as any file the user makes (the umask decides).
    EXPECT_NE(fs::status(file).permissions() & fs::perms::others_read, fs::perms::none);
    // A temporary file left beside the target would make this five. The iterator does not descend,
    // so the contents of runtime do not count.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator{}), 4)
        << "polka.mid, stdout, stderr and runtime only";
}

// The fault guarded: a write that fails part way (here at a file size limit of 1 KiB, the
// file being larger) leaving a truncated file, or a temporary one, behind.
TEST_F(Export, AFailedWriteLeavesTheOldFileAndNothingElse) {
    // The export gets a folder of its own, away from stdout, stderr and runtime, so that the count
    // at the end can be exactly one.
    const fs::path folder = scratch.path() / "out";
    fs::create_directories(folder);
    const fs::path file = folder / "polka.mid";
    std::ofstream(file) << "the old file";
    Environment limited;
    // The limit holds for each file the program writes, stderr included, so the error message has
    // to fit into 1 KiB as well.
    limited.fileSizeLimit = 1024;
    const Outcome run = runProgram(scratch, {"--export-demo", "polka", file.string()}, limited);
    EXPECT_EQ(run.status, 1);
    // The reason is the system's text for EFBIG, so it must be carried unchanged from the failed
    // write to the message.
    EXPECT_EQ(run.err, "zelbrin: cannot write '" + file.string() + "': File too large\n");
    EXPECT_EQ(readAll(file), "the old file");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
}

TEST_F(Export, ARandomRunIsTheSameForOneSeed) {
    const fs::path a = scratch.path() / "a.mid", b = scratch.path() / "b.mid";
    // Both runs must be asserted: if neither wrote its file, readAll() would return two empty
    // strings and the comparison would pass.
    ASSERT_EQ(runProgram(scratch, {"--export-demo", "random", a.string(), "--seed", "7"}).status, 0);
    // The same request in another order and with '=' signs, so the test also shows that the
    // spelling has no influence on the bytes.
    ASSERT_EQ(runProgram(scratch, {"--seed=7", "--export-demo=random", b.string()}).status, 0);
    EXPECT_EQ(readAll(a), readAll(b));
}

// Reads a FIFO from before the program opens it until the program has closed it again: a
// write end of the test's own keeps the reader from taking the program's absence for the end.
class FifoReader {
public:
    explicit FifoReader(const fs::path& fifo)
        : read_(open(fifo.c_str(), O_RDONLY | O_NONBLOCK)),
          write_(open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) {
        fcntl(read_, F_SETFL, 0);
        thread_ = std::thread([this] {
            char buffer[4096];
            ssize_t got = 0;
            while ((got = read(read_, buffer, sizeof buffer)) > 0) received_.append(buffer, std::size_t(got));
        });
    }
    ~FifoReader() { finish(); }
    // What came through, once the program has ended.
    const std::string& finish() {
        if (thread_.joinable()) {
            close(write_);
            thread_.join();
            close(read_);
        }
        return received_;
    }

private:
    int read_;
    int write_;
    std::thread thread_;
    std::string received_;
};

// What the test sets up beside FILE and reads back afterwards.
struct TargetScene {
    fs::path folder;
    std::unique_ptr<FifoReader> reader;
    std::string received;  // through the FIFO, or on stdout
};

struct TargetCase {
    const char* name;
    // Makes what FILE names in the scene's folder; returns FILE.
    std::function<std::string(TargetScene&)> make;
    int status;
    std::string refusal;  // after "cannot write 'FILE': "; empty when it succeeds
    // What must be left; exported: the bytes a successful export writes.
    std::function<void(const TargetScene&, const std::string& exported)> left;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

// The names in folder, sorted: a temporary file left over shows here.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether got is the export's bytes; a mismatch tells sizes, not a screen of binary.
::testing::AssertionResult isTheExport(const std::string& got, const std::string& exported) {
    if (got == exported) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << got.size() << " bytes that are not the export's " << exported.size();
}

fs::file_type kindOf(const fs::path& path) {
    return fs::symlink_status(path).type();
}

class ExportTargets : public ::testing::TestWithParam<TargetCase> {
protected:
    void SetUp() override {
        const fs::path reference = scratch.path() / "reference.mid";
        ASSERT_EQ(runProgram(scratch, {"--export-demo", "polka", reference.string()}).status, 0);
        exported = readAll(reference);
        ASSERT_EQ(exported.substr(0, 4), "MThd");
        scene.folder = scratch.path() / "targets";
        fs::create_directories(scene.folder);
    }
    Scratch scratch;
    std::string exported;
    TargetScene scene;
};

// Faults guarded: a FIFO or a device turned into a regular file (and status 0), a link
// replaced by a file, a loop of links taken for a file, a folder or a socket written
// over or left with a temporary file, the other name of a hard link changed, a write
// into standard output or a FIFO cut short or never made.
TEST_P(ExportTargets, WriteOnlyWhereAFileCanGoAndLeaveTheRestAsItWas) {
    const TargetCase& c = GetParam();
    const std::string file = c.make(scene);
    const Outcome run = runProgram(scratch, {"--export-demo", "polka", file}, {}, std::chrono::seconds(20));
    if (scene.reader) scene.received = scene.reader->finish();
    if (file == "-") scene.received = run.out;
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.refusal.empty() ? "" : "zelbrin: cannot write '" + file + "': " + c.refusal + "\n");
    c.left(scene, exported);
}

const auto atFile = [](TargetScene& scene) { return (scene.folder / "t.mid").string(); };

INSTANTIATE_TEST_SUITE_P(
    Table, ExportTargets,
    ::testing::Values(
        TargetCase{"a regular file is replaced",
                   [](TargetScene& scene) {
                       std::ofstream(scene.folder / "t.mid") << "the old file";
                       return atFile(scene);
                   },
                   0, "",
                   [](const TargetScene& scene, const std::string& exported) {
                       EXPECT_EQ(kindOf(scene.folder / "t.mid"), fs::file_type::regular);
                       EXPECT_TRUE(isTheExport(readAll(scene.folder / "t.mid"), exported));
                       EXPECT_EQ(entries(scene.folder), std::vector<std::string>{"t.mid"});
                   }},
        TargetCase{"a missing file is made", atFile, 0, "",
                   [](const TargetScene& scene, const std::string& exported) {
                       EXPECT_TRUE(isTheExport(readAll(scene.folder / "t.mid"), exported));
                       EXPECT_EQ(entries(scene.folder), std::vector<std::string>{"t.mid"});
                   }},
        TargetCase{"a FIFO with a reader is written into and stays a FIFO",
                   [](TargetScene& scene) {
                       const fs::path fifo = scene.folder / "t.mid";
                       if (mkfifo(fifo.c_str(), 0600) != 0)
                           ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
                       scene.reader = std::make_unique<FifoReader>(fifo);
                       return fifo.string();
                   },
                   0, "",
                   [](const TargetScene& scene, const std::string& exported) {
                       EXPECT_EQ(kindOf(scene.folder / "t.mid"), fs::file_type::fifo);
                       EXPECT_TRUE(isTheExport(scene.received, exported)) << "what the reader got";
                       EXPECT_EQ(entries(scene.folder), std::vector<std::string>{"t.mid"});
                   }},
        TargetCase{"- is standard output", [](TargetScene&) { return std::string("-"); }, 0, "",
                   [](const TargetScene& scene, const std::string& exported) {
                       EXPECT_TRUE(isTheExport(scene.received, exported)) << "what stdout got";
                       EXPECT_TRUE(entries(scene.folder).empty());
                   }},
        TargetCase{"a directory is refused",
                   [](TargetScene& scene) {
                       fs::create_directories(scene.folder / "t.mid");
                       std::ofstream(scene.folder / "t.mid" / "inside") << "kept";
                       return atFile(scene);
                   },
                   1, "Filename refers to a directory",
                   [](const TargetScene& scene, const std::string&) {
                       EXPECT_EQ(kindOf(scene.folder / "t.mid"), fs::file_type::directory);
                       EXPECT_EQ(entries(scene.folder / "t.mid"), std::vector<std::string>{"inside"});
                       EXPECT_EQ(readAll(scene.folder / "t.mid" / "inside"), "kept");
                       EXPECT_EQ(entries(scene.folder), std::vector<std::string>{"t.mid"});
                   }},
        TargetCase{"a socket is refused",
                   [](TargetScene& scene) {
                       const fs::path path = scene.folder / "t.mid";
                       sockaddr_un address{};
                       address.sun_family = AF_UNIX;
                       std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
                       const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
                       if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                           ADD_FAILURE() << "bind: " << std::strerror(errno);
                       close(socket);  // the socket file stays
                       return path.string();
                   },
                   1, "Filename refers to a socket",
                   [](const TargetScene& scene, const std::string&) {
                       EXPECT_EQ(kindOf(scene.folder / "t.mid"), fs::file_type::socket);
                       EXPECT_EQ(entries(scene.folder), std::vector<std::string>{"t.mid"});
                   }},
        TargetCase{"a link to a regular file replaces the target and stays a link",
                   [](TargetScene& scene) {
                       std::ofstream(scene.folder / "target.mid") << "the old file";
                       fs::create_symlink("target.mid", scene.folder / "t.mid");
                       return atFile(scene);
                   },
                   0, "",
                   [](const TargetScene& scene, const std::string& exported) {
                       EXPECT_EQ(kindOf(scene.folder / "t.mid"), fs::file_type::symlink);
                       EXPECT_EQ(fs::read_symlink(scene.folder / "t.mid"), "target.mid");
                       EXPECT_TRUE(isTheExport(readAll(scene.folder / "target.mid"), exported));
                       EXPECT_EQ(entries(scene.folder), (std::vector<std::string>{"t.mid", "target.mid"}));
                   }},
        TargetCase{"a dangling link makes its target and stays a link",
                   [](TargetScene& scene) {
                       fs::create_symlink("target.mid", scene.folder / "t.mid");
                       return atFile(scene);
                   },
                   0, "",
                   [](const TargetScene& scene, const std::string& exported) {
                       EXPECT_EQ(kindOf(scene.folder / "t.mid"), fs::file_type::symlink);
                       EXPECT_TRUE(isTheExport(readAll(scene.folder / "target.mid"), exported));
                       EXPECT_EQ(entries(scene.folder), (std::vector<std::string>{"t.mid", "target.mid"}));
                   }},
        TargetCase{"a loop of links is refused",
                   [](TargetScene& scene) {
                       fs::create_symlink("u.mid", scene.folder / "t.mid");
                       fs::create_symlink("t.mid", scene.folder / "u.mid");
                       return atFile(scene);
                   },
                   1, "Too many levels of symbolic links",
                   [](const TargetScene& scene, const std::string&) {
                       EXPECT_EQ(fs::read_symlink(scene.folder / "t.mid"), "u.mid");
                       EXPECT_EQ(fs::read_symlink(scene.folder / "u.mid"), "t.mid");
                       EXPECT_EQ(entries(scene.folder), (std::vector<std::string>{"t.mid", "u.mid"}));
                   }},
        TargetCase{"a hard link becomes a file of its own and the other name keeps its content",
                   [](TargetScene& scene) {
                       std::ofstream(scene.folder / "other.mid") << "the old file";
                       fs::create_hard_link(scene.folder / "other.mid", scene.folder / "t.mid");
                       return atFile(scene);
                   },
                   0, "",
                   [](const TargetScene& scene, const std::string& exported) {
                       EXPECT_TRUE(isTheExport(readAll(scene.folder / "t.mid"), exported));
                       EXPECT_EQ(readAll(scene.folder / "other.mid"), "the old file");
                       EXPECT_EQ(fs::hard_link_count(scene.folder / "other.mid"), 1u);
                       EXPECT_EQ(entries(scene.folder), (std::vector<std::string>{"other.mid", "t.mid"}));
                   }}),
    [](const ::testing::TestParamInfo<TargetCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

// A character device, made in a tmpfs of a private mount namespace (never the machine's
// own /dev): written into, and still a device afterwards. The fault guarded: the device
// replaced by a regular file, as root once replaced the machine's /dev/null.
TEST_F(Export, ACharacterDeviceIsWrittenIntoAndStaysADevice) {
    const fs::path folder = scratch.path() / "dev";
    fs::create_directories(folder);
    Environment inNamespace;
    inNamespace.set = {{"DEVICE_FOLDER", folder.string()}};
    inNamespace.wrapper = {"unshare", "--mount", "--propagation", "private"};
    if (getuid() != 0) inNamespace.wrapper.insert(inNamespace.wrapper.end(), {"--user", "--map-root-user"});
    // 77: the node could not be made. What is left is told on stdout, the program's own
    // output going to a file of its own.
    inNamespace.wrapper.insert(
        inNamespace.wrapper.end(),
        {"sh", "-c",
         "mount -t tmpfs tmpfs \"$DEVICE_FOLDER\" && mknod \"$DEVICE_FOLDER/null\" c 1 3 "
         "|| exit 77; \"$@\" >\"$DEVICE_FOLDER/out\"; status=$?; "
         "echo \"left: $(stat -c %F \"$DEVICE_FOLDER/null\")\"; exit $status",
         "sh"});
    const std::string device = (folder / "null").string();
    const Outcome run = runProgram(scratch, {"--export-demo", "polka", device}, inNamespace);
    if (run.status == 77 || run.status == 127 || run.err.rfind("unshare:", 0) == 0)
        GTEST_SKIP() << "no character device can be made in a private mount namespace here (unshare "
                        "or mknod refused; needs root or a kernel that allows it): "
                     << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "left: character special file\n");
}

// A socket file at path, left behind once its socket is closed, as a server's is.
void makeSocketFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ADD_FAILURE() << "bind " << path << ": " << std::strerror(errno);
    close(socket);
}

// --list-devices on a desktop that runs PipeWire, with JACK's own libjack: the list
// lacks PipeWire's ports, and a note says how to see them. Rows: where PipeWire's socket
// is (or a file that is none), and the environment that points there.
struct PipeWireNoteCase {
    const char* name;
    const char* socketAt;  // under the scratch folder; empty for none
    bool regularFileInstead;
    std::vector<std::pair<std::string, std::string>> environment;  // "@" stands for the scratch folder
    bool noted;
};

void PrintTo(const PipeWireNoteCase& c, std::ostream* os) {
    *os << c.name;
}

class PipeWireNote : public ::testing::TestWithParam<PipeWireNoteCase> {
protected:
    Scratch scratch;
};

TEST_P(PipeWireNote, TellsHowToSeePipeWiresPorts) {
    const PipeWireNoteCase& c = GetParam();
    if (*c.socketAt != '\0') {
        const fs::path at = scratch.path() / c.socketAt;
        if (c.regularFileInstead) {
            fs::create_directories(at.parent_path());
            std::ofstream(at) << "no socket";
        } else {
            makeSocketFile(at);
        }
    }
    Environment environment;
    for (auto [name, value] : c.environment) {
        if (value.starts_with("@")) value = scratch.path().string() + value.substr(1);
        environment.set.emplace_back(name, value);
    }
    const Outcome run = runProgram(scratch, {"--list-devices"}, environment);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, StartsWith("0\tMIDI Mapper\n1\tZelbrin GM Synthesizer\n"));
    const std::string note =
        "zelbrin: note: PipeWire runs, but Zelbrin uses JACK's own library, which lists none of PipeWire's "
        "ports; start it as \"pw-jack zelbrin\" to list them\n";
    EXPECT_EQ(run.err, c.noted ? note : "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PipeWireNote,
    ::testing::Values(
        PipeWireNoteCase{"no PipeWire", "", false, {}, false},
        PipeWireNoteCase{"its socket in the runtime folder", "runtime/pipewire-0", false, {}, true},
        PipeWireNoteCase{"a file of that name that is no socket", "runtime/pipewire-0", true, {}, false},
        PipeWireNoteCase{
            "its own runtime folder", "pw/pipewire-0", false, {{"PIPEWIRE_RUNTIME_DIR", "@/pw"}}, true},
        PipeWireNoteCase{"a remote of another name",
                         "runtime/pipewire-1",
                         false,
                         {{"PIPEWIRE_REMOTE", "pipewire-1"}},
                         true},
        PipeWireNoteCase{"a remote named by its path",
                         "elsewhere/socket",
                         false,
                         {{"PIPEWIRE_REMOTE", "@/elsewhere/socket"}},
                         true},
        PipeWireNoteCase{"a remote that is not there",
                         "runtime/pipewire-0",
                         false,
                         {{"PIPEWIRE_REMOTE", "pipewire-7"}},
                         false}),
    [](const ::testing::TestParamInfo<PipeWireNoteCase>& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); },
            '_');
        return name;
    });

// QT_QPA_PLATFORM=offscreen and -platform offscreen: the window starts without a
// display (the widget tests run so), until it is asked to end.
class OffscreenWindow : public ::testing::TestWithParam<bool> {
protected:
    Scratch scratch;
};

TEST_P(OffscreenWindow, StartsAndEndsOnSigterm) {
    const bool byArgument = GetParam();
    // Each variant uses just one of the two ways: with the argument the variable stays unset, so
    // the option alone has to choose the platform.
    const Environment environment = byArgument ? Environment{} : Offscreen;
    const std::vector<std::string> arguments =
        byArgument ? std::vector<std::string>{"-platform", "offscreen"} : std::vector<std::string>{};
    bool ranOn = false;
    // The lambda may hold ranOn by reference because runProgram() calls it before it returns.
    const Outcome run = runProgram(scratch, arguments, environment, std::chrono::seconds(30), [&](pid_t pid) {
        // Leaves a program that fails at startup the time to end, so that it is not taken for a
        // running one.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // A result of 0 means that the child exists and has not ended yet.
        ranOn = waitpid(pid, nullptr, WNOHANG) == 0;
    });
    EXPECT_TRUE(ranOn) << run.err;
    // A program killed by the signal's default action would give -1, so 0 shows that it caught
    // SIGTERM and left through its normal exit.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("no display")));
}

// A signal at each moment of start-up, from the first moment the program catches it to a
// start-up box (no SoundFont to be found: the synthesizer's box waits for the user,
// offscreen), with the signal's action inherited as the default or as ignored. Faults
// guarded: one in the first 50 ms, before the handlers were installed, killing the
// program by its default action (status -15, no exit run), and one that the program was
// started with ignored (nohup's SIGHUP) ending it all the same. The first moment is
// when /proc shows the signal caught, not a time after exec: until main runs, the
// loader has the process (a loaded machine took more than 10 ms there), and nothing of
// the program's can catch a signal yet. A signal started ignored is sent 10 ms after
// exec instead, as it never shows caught.
enum class Moment { AsSoonAsCaught, After50Ms, After100Ms, InAStartUpBox };

// Whether the process has a handler of its own for signal, as /proc tells.
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("SigCgt:")) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1)) & 1U;
    }
    return false;
}

struct SignalCase {
    int signal;
    Moment moment;
    bool ignored;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << strsignal(c.signal) << " " << static_cast<int>(c.moment) << (c.ignored ? " ignored" : "");
}

class Signals : public ::testing::TestWithParam<SignalCase> {
protected:
    Scratch scratch;
};

// Whether the process has ended, without reaping it.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

TEST_P(Signals, EndTheProgramWithItsExitAtEveryMomentUnlessIgnoredAtTheStart) {
    const SignalCase& c = GetParam();
    Environment environment = Offscreen;
    if (c.moment == Moment::InAStartUpBox) {
        fs::create_directories(scratch.path() / "data");
        environment.set.push_back({"XDG_DATA_HOME", (scratch.path() / "data").string()});
        environment.set.push_back({"XDG_DATA_DIRS", (scratch.path() / "data").string()});
    }
    const int after = c.moment == Moment::AsSoonAsCaught ? 10
                      : c.moment == Moment::After50Ms    ? 50
                      : c.moment == Moment::After100Ms   ? 100
                                                         : 1500;
    // Ends it, when the first signal was ignored, with one that was not.
    const int ender = c.signal == SIGTERM ? SIGINT : SIGTERM;
    bool ignoredIt = false;
    bool endedBySignal = false;
    const auto signalAndWait = [&](pid_t pid) {
        if (c.moment == Moment::AsSoonAsCaught && !c.ignored) {
            const auto caughtBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!catches(pid, c.signal) && !hasEnded(pid) && std::chrono::steady_clock::now() < caughtBy)
                std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
        }
        kill(pid, c.signal);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(c.ignored ? 1 : 20);
        while (!hasEnded(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!c.ignored) {
            endedBySignal = hasEnded(pid);
            return;
        }
        ignoredIt = !hasEnded(pid);
        kill(pid, ender);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!hasEnded(pid) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        endedBySignal = hasEnded(pid);
    };
    const std::vector<int> ignored = c.ignored ? std::vector<int>{c.signal} : std::vector<int>{};
    const Outcome run =
        runProgram(scratch, {}, environment, std::chrono::seconds(30), signalAndWait, ignored);
    if (c.ignored) {
        EXPECT_TRUE(ignoredIt) << "a signal ignored at the start ended the program";
    }
    EXPECT_TRUE(endedBySignal) << "the program did not end within 20 s of the signal";
    EXPECT_EQ(run.status, 0) << "-1: killed by the signal's default action; " << run.err;
}

// Every signal at every moment, with either inherited action.
std::vector<SignalCase> signalCases() {
    std::vector<SignalCase> cases;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        for (const Moment moment :
             {Moment::AsSoonAsCaught, Moment::After50Ms, Moment::After100Ms, Moment::InAStartUpBox}) {
            for (const bool ignored : {false, true}) cases.push_back({signal, moment, ignored});
        }
    }
    return cases;
}

std::string signalCaseName(const ::testing::TestParamInfo<SignalCase>& info) {
    const char* signal = info.param.signal == SIGTERM  ? "SIGTERM"
                         : info.param.signal == SIGHUP ? "SIGHUP"
                                                       : "SIGINT";
    const char* moments[] = {"AsSoonAsCaught", "After50ms", "After100ms", "InAStartUpBox"};
    return std::string(signal) + "_" + moments[static_cast<int>(info.param.moment)] +
           (info.param.ignored ? "_Ignored" : "_Default");
}

INSTANTIATE_TEST_SUITE_P(SignalsMomentsAndDispositions, Signals, ::testing::ValuesIn(signalCases()),
                         signalCaseName);

INSTANTIATE_TEST_SUITE_P(Platform, OffscreenWindow, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The names replace the bare true and false in the test list; false
                             // stands for the environment variable, as in the test's byArgument.
                             return info.param ? "ByArgument" : "ByEnvironment";
                         });

}  // namespace
