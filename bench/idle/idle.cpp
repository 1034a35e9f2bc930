// SPDX-License-Identifier: GPL-3.0-or-later
// What a program costs sitting idle on JACK, side by side in one run: the minimal Qt +
// RtMidi program (the benches' floor, its JACK MIDI output open to a port of ours), a
// bare program that only runs FluidSynth on JACK, Zelbrin with its built-in synthesizer
// chosen and Zelbrin with a JACK port chosen (that port of ours), launched one after the
// other, alternating over the rounds (every other round in the reverse order). Each sits
// still for a settling time, then for the measured window: CPU in % of one core (utime +
// stime of /proc/PID/stat, all its threads; and the threads' run time from schedstat,
// which is not rounded to clock ticks), wake-ups a second (the voluntary and involuntary
// context switches of all its threads) and its threads. Then, with the port still chosen,
// Zelbrin's CPU while a sender of ours writes 1,000 and 10,000 events a second into its
// MIDI input. Prints the ratios against the floor, the bare synthesizer and one JACK
// client's wake-ups (one a period), and jack_lsp of the server while each Zelbrin case
// idles. Needs DISPLAY (Xvfb) and a running JACK server; bench/run_on_servers.sh sets
// them up.
//   idle <zelbrin> <minimal_keys> <bare_fluidsynth> [--rounds N] [--settle S] [--idle S]
//        [--load S] [--soundfont FILE]
#include <X11/Xlib.h>
#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "window_bench.h"

namespace {

using namespace bench;
namespace fs = std::filesystem;

// The JACK ports whose full names match pattern (a regular expression), of type.
std::vector<std::string> jackPorts(jack_client_t* client, const char* pattern, const char* type,
                                   unsigned long flags) {
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(client, pattern, type, flags)) {
        for (const char** p = ports; *p != nullptr; ++p) names.emplace_back(*p);
        jack_free(static_cast<void*>(ports));
    }
    return names;
}

// Waits up to timeoutMs for a port matching pattern; its name, or empty.
std::string waitForPort(jack_client_t* client, const char* pattern, const char* type, unsigned long flags,
                        int timeoutMs) {
    const double until = monotonicMs() + timeoutMs;
    do {
        std::vector<std::string> names = jackPorts(client, pattern, type, flags);
        if (!names.empty()) return names.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (monotonicMs() < until);
    return {};
}

struct ThreadSample {
    std::string comm;
    unsigned long long switches = 0;  // voluntary and involuntary context switches
    unsigned long long runNs = 0;     // time on a CPU, schedstat's first field
};

struct Sample {
    double atMs = 0;
    unsigned long long ticks = 0;  // utime + stime of the whole process
    std::map<int, ThreadSample> threads;
};

unsigned long long contextSwitches(const std::string& status) {
    unsigned long long sum = 0;
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            sum += std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
    }
    return sum;
}

Sample sample(pid_t pid) {
    Sample s;
    const fs::path proc = "/proc/" + std::to_string(pid);
    s.ticks = statTicks(readAll(proc / "stat"));
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator(proc / "task", error)) {
        ThreadSample t;
        t.comm = readAll(task.path() / "comm");
        if (!t.comm.empty() && t.comm.back() == '\n') t.comm.pop_back();
        t.switches = contextSwitches(readAll(task.path() / "status"));
        t.runNs = std::strtoull(readAll(task.path() / "schedstat").c_str(), nullptr, 10);
        s.threads[std::atoi(task.path().filename().c_str())] = t;
    }
    s.atMs = monotonicMs();
    return s;
}

struct ThreadFigures {
    int tid = 0;
    std::string comm;
    double wakeups = 0;  // a second
    double cpu = 0;      // % of a core, by run time
};

struct Figures {
    double cpu = 0;     // % of a core, utime + stime
    double cpuRun = 0;  // % of a core, the threads' run time
    double wakeups = 0;
    int threads = 0;
    int pooled = 0;  // of them, Qt's pooled threads, which end after 30 s without work
    std::vector<ThreadFigures> perThread;
};

// The figures between two samples. A thread that ended between them is left out, one
// that began is counted from zero.
Figures between(const Sample& a, const Sample& b) {
    Figures f;
    const double seconds = (b.atMs - a.atMs) / 1000.0;
    f.cpu =
        100.0 * static_cast<double>(b.ticks - a.ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
    for (const auto& [tid, t] : b.threads) {
        const auto before = a.threads.find(tid);
        const ThreadSample zero;
        const ThreadSample& t0 = before != a.threads.end() ? before->second : zero;
        ThreadFigures tf;
        tf.tid = tid;
        tf.comm = t.comm;
        tf.wakeups = static_cast<double>(t.switches - t0.switches) / seconds;
        tf.cpu = 100.0 * static_cast<double>(t.runNs - t0.runNs) / 1e9 / seconds;
        f.wakeups += tf.wakeups;
        f.cpuRun += tf.cpu;
        ++f.threads;
        if (t.comm == "Thread (pooled)") ++f.pooled;
        f.perThread.push_back(tf);
    }
    std::sort(f.perThread.begin(), f.perThread.end(),
              [](const ThreadFigures& x, const ThreadFigures& y) { return x.wakeups > y.wakeups; });
    return f;
}

enum Program { Floor, Bare, Synth, Port, ProgramCount };
constexpr std::array<const char*, ProgramCount> ProgramNames = {
    "minimal Qt + RtMidi (floor)", "bare FluidSynth on JACK", "Zelbrin, synthesizer chosen",
    "Zelbrin, JACK port chosen"};
constexpr std::array<const char*, ProgramCount> ShortNames = {"floor", "bare FluidSynth",
                                                              "Zelbrin synthesizer", "Zelbrin port"};
constexpr std::array<int, 2> InputRates = {1000, 10000};

struct Loaded {
    Figures figures;
    std::size_t sent = 0, passedOn = 0;
};

struct Options {
    int rounds = 3;
    double settleS = 5, idleS = 15, loadS = 5;
    std::string soundFont;
};

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Starts argv[0] with its output to log and returns its pid.
pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(out, 1);
        dup2(out, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

std::string jackLsp() {
    std::string text;
    if (FILE* p = popen("timeout -s KILL 10 jack_lsp -c 2>&1", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p) != nullptr) text += std::string("    ") + line;
        pclose(p);
    }
    return text;
}

std::string firstSoundFont() {
    for (const char* name : {"default-GM.sf2", "FluidR3_GM.sf2", "TimGM6mb.sf2"}) {
        const fs::path file = fs::path("/usr/share/sounds/sf2") / name;
        if (fs::exists(file)) return file.string();
    }
    return {};
}

void printFigures(int round, const char* name, const Figures& f, double periodsPerSecond) {
    std::printf("%5d  %-40s %7.2f %9.2f %11.0f %8.2f %4d (%d pooled)\n", round, name, f.cpu, f.cpuRun,
                f.wakeups, f.wakeups / periodsPerSecond, f.threads, f.pooled);
}

double median(std::vector<double> values) {
    return quantile(std::move(values), 0.5);
}

std::vector<double> values(const std::vector<Figures>& figures, double Figures::*field) {
    std::vector<double> v;
    for (const Figures& f : figures) v.push_back(f.*field);
    return v;
}

// The per-round ratios of a over b, with their median, and how many are within goal
// (up to within, which is the goal or a little over it) when one is given.
void printRatios(const char* what, const std::vector<double>& a, const std::vector<double>& b, double goal,
                 double within = 0) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) ratios.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    std::printf("%-50s", what);
    for (double r : ratios) std::printf(" %5.2f", r);
    std::printf("   median %5.2f", median(ratios));
    if (goal > 0) {
        const double limit = std::max(goal, within);
        const auto in = std::count_if(ratios.begin(), ratios.end(), [&](double r) { return r <= limit; });
        std::printf("   goal <= %.1f: within in %td of %zu rounds", goal, in, ratios.size());
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: %s <zelbrin> <minimal_keys> <bare_fluidsynth> [--rounds N] [--settle S] [--idle S] "
            "[--load S] [--soundfont FILE]\n",
            argv[0]);
        return 2;
    }
    const std::string zelbrin = argv[1], minimal = argv[2], bare = argv[3];
    Options o;
    o.soundFont = firstSoundFont();
    if ((argc - 4) % 2 != 0) {
        std::fprintf(stderr, "option %s needs a value\n", argv[argc - 1]);
        return 2;
    }
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--rounds") {
            o.rounds = std::max(1, std::atoi(value));
        } else if (option == "--settle") {
            o.settleS = std::max(0.0, std::atof(value));
        } else if (option == "--idle") {
            o.idleS = std::max(1.0, std::atof(value));
        } else if (option == "--load") {
            o.loadS = std::max(1.0, std::atof(value));
        } else if (option == "--soundfont") {
            o.soundFont = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (o.soundFont.empty() || !fs::exists(o.soundFont)) {
        std::fprintf(stderr,
                     "no General MIDI SoundFont in /usr/share/sounds/sf2; name one with --soundfont\n");
        return 1;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "needs an X display\n");
        return 1;
    }
    ArrivalPort peer("idle-peer", 1 << 18);
    RateSender sender("idle-sender");
    const double periodsPerSecond = static_cast<double>(peer.rate()) / peer.period();

    const char* runtimeParent = std::getenv("XDG_RUNTIME_DIR");
    std::string runtimeTemplate =
        std::string(runtimeParent != nullptr ? runtimeParent : "/tmp") + "/idle-XXXXXX";
    const std::string runtimeDir = mkdtemp(runtimeTemplate.data());
    const std::string bareLog = runtimeDir + "/bare_fluidsynth.log";

    std::printf("JACK dummy server: %u frames at %u Hz, %.0f periods a second (one JACK client's wake-ups)\n",
                peer.period(), peer.rate(), periodsPerSecond);
    std::printf(
        "each program idle %.1f s after %.1f s settled; %d rounds, every other one in the reverse order; "
        "input load %.1f s a rate\n",
        o.idleS, o.settleS, o.rounds, o.loadS);
    std::printf("SoundFont of the bare FluidSynth program: %s\n\n", o.soundFont.c_str());
    std::printf("%5s  %-40s %7s %9s %11s %8s %s\n", "round", "program", "CPU %", "CPU % run", "wake-ups/s",
                "a period", "threads");
    std::fflush(stdout);

    std::array<std::vector<Figures>, ProgramCount> idle;
    std::array<std::vector<Loaded>, InputRates.size()> loaded;
    std::string lspSynth, lspPort;
    for (int round = 1; round <= o.rounds; ++round) {
        // The order turns round every other round, so that a drift of the machine's
        // speed during the run weighs on every program alike.
        for (int step = 0; step < ProgramCount; ++step) {
            const int program = round % 2 == 1 ? step : ProgramCount - 1 - step;
            pid_t pid = -1;
            switch (program) {
                case Floor:
                    pid = launch(dpy, {minimal, peer.portName()}, FloorTitle, runtimeDir).pid;
                    break;
                case Bare:
                    pid = spawn({bare, o.soundFont}, bareLog);
                    if (waitForPort(sender.client(), "^fluidsynth", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput,
                                    20000)
                            .empty()) {
                        std::fprintf(stderr,
                                     "the bare FluidSynth program opened no JACK output within 20 s:\n%s",
                                     readAll(bareLog).c_str());
                        stop(pid);
                        return 1;
                    }
                    break;
                case Synth:
                    pid =
                        launch(dpy, {zelbrin, "--device", "Zelbrin GM Synthesizer"}, ZelbrinTitle, runtimeDir)
                            .pid;
                    // The synthesizer loads once the window shows; it plays through JACK
                    // here, there being no other sound server.
                    if (waitForPort(sender.client(), "^Zelbrin[^:]*:", JACK_DEFAULT_AUDIO_TYPE,
                                    JackPortIsOutput, 20000)
                            .empty())
                        std::printf("note: Zelbrin's synthesizer opened no JACK audio output within 20 s\n");
                    break;
                case Port:
                    peer.drain();
                    pid = launch(dpy, {zelbrin, "--device", peer.portName()}, ZelbrinTitle, runtimeDir).pid;
                    if (!peer.waitFor(0xC0, 20000)) {
                        std::fprintf(stderr,
                                     "Zelbrin sent no program change to %s, its device, within 20 s\n",
                                     peer.portName().c_str());
                        stop(pid);
                        return 1;
                    }
                    break;
            }
            sleepFor(o.settleS);
            const std::vector<std::string> portsBefore = jackPorts(sender.client(), nullptr, nullptr, 0);
            const Sample before = sample(pid);
            sleepFor(o.idleS);
            idle[program].push_back(between(before, sample(pid)));
            printFigures(round, ProgramNames[program], idle[program].back(), periodsPerSecond);
            // A port that came or went in the window (the synthesizer's output closing
            // after its last handle, say) means the program had not settled.
            if (jackPorts(sender.client(), nullptr, nullptr, 0) != portsBefore)
                std::printf(
                    "%5s  note: the server's ports changed during the window; settle longer (--settle)\n",
                    "");
            std::fflush(stdout);
            if (round == 1 && program == Synth) lspSynth = jackLsp();
            if (round == 1 && program == Port) lspPort = jackLsp();

            if (program == Port) {
                const std::string input = waitForPort(sender.client(), "^Zelbrin(-[0-9]+)?:in$",
                                                      JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 5000);
                if (input.empty() ||
                    jack_connect(sender.client(), sender.portName().c_str(), input.c_str()) != 0) {
                    std::fprintf(stderr, "could not connect the sender to Zelbrin's MIDI input\n");
                    stop(pid);
                    return 1;
                }
                for (std::size_t r = 0; r < InputRates.size(); ++r) {
                    // Every arrival is counted from the first event sent to the last one's
                    // arrival; the CPU only over the window, once the input has settled.
                    Loaded l;
                    auto take = [&] {
                        while (std::optional<Arrival> arrival = peer.next(0))
                            if (arrival->bytes[0] == 0x90) ++l.passedOn;
                    };
                    peer.drain();
                    const std::size_t sentBefore = sender.sent();
                    sender.setRate(InputRates[r]);
                    const double settled = monotonicMs() + 1000;
                    while (monotonicMs() < settled) {
                        sleepFor(0.1);
                        take();
                    }
                    const Sample a = sample(pid);
                    const double until = monotonicMs() + o.loadS * 1000;
                    while (monotonicMs() < until) {
                        sleepFor(0.1);
                        take();
                    }
                    l.figures = between(a, sample(pid));
                    sender.setRate(0);
                    sleepFor(0.2);
                    take();
                    l.sent = sender.sent() - sentBefore;
                    const std::string name = "  the same, " + std::to_string(InputRates[r]) + " events/s in";
                    printFigures(round, name.c_str(), l.figures, periodsPerSecond);
                    std::printf("%5s  %-40s passed on %zu of %zu sent\n", "", "", l.passedOn, l.sent);
                    std::fflush(stdout);
                    loaded[r].push_back(l);
                }
            }
            stop(pid);
        }
    }

    std::printf("\nmedian over the rounds\n%-40s %7s %9s %11s %8s %s\n", "program", "CPU %", "CPU % run",
                "wake-ups/s", "a period", "threads");
    auto printMedians = [&](const char* name, const std::vector<Figures>& fs) {
        const double wakeups = median(values(fs, &Figures::wakeups));
        std::printf("%-40s %7.2f %9.2f %11.0f %8.2f %4d (%d pooled)\n", name,
                    median(values(fs, &Figures::cpu)), median(values(fs, &Figures::cpuRun)), wakeups,
                    wakeups / periodsPerSecond, fs.back().threads, fs.back().pooled);
    };
    for (int program = 0; program < ProgramCount; ++program)
        printMedians(ProgramNames[program], idle[program]);
    for (std::size_t r = 0; r < InputRates.size(); ++r) {
        std::vector<Figures> fs;
        for (const Loaded& l : loaded[r]) fs.push_back(l.figures);
        printMedians(("Zelbrin, port chosen, " + std::to_string(InputRates[r]) + " events/s in").c_str(), fs);
    }

    std::printf("\nratios, round by round (CPU by utime + stime; by run time below)\n");
    printRatios("Zelbrin port / floor, CPU", values(idle[Port], &Figures::cpu),
                values(idle[Floor], &Figures::cpu), 1.1);
    printRatios("  by run time", values(idle[Port], &Figures::cpuRun), values(idle[Floor], &Figures::cpuRun),
                1.1);
    printRatios("Zelbrin synthesizer / bare FluidSynth, CPU", values(idle[Synth], &Figures::cpu),
                values(idle[Bare], &Figures::cpu), 1.2);
    printRatios("  by run time", values(idle[Synth], &Figures::cpuRun), values(idle[Bare], &Figures::cpuRun),
                1.2);
    const std::vector<double> one(static_cast<std::size_t>(o.rounds), periodsPerSecond);
    for (int program = 0; program < ProgramCount; ++program) {
        const std::string what = std::string("wake-ups / one JACK client's, ") + ShortNames[program];
        printRatios(what.c_str(), values(idle[program], &Figures::wakeups), one, program >= Synth ? 1.0 : 0,
                    1.05);
    }
    for (std::size_t r = 0; r < InputRates.size(); ++r) {
        std::vector<Figures> fs;
        for (const Loaded& l : loaded[r]) fs.push_back(l.figures);
        const std::string what =
            "Zelbrin port, " + std::to_string(InputRates[r]) + " events/s in / idle, CPU";
        printRatios(what.c_str(), values(fs, &Figures::cpu), values(idle[Port], &Figures::cpu), 0);
    }
    std::printf(
        "(wake-ups are within one JACK client's up to 1.05 of them, for the window's own timers; CPU by\n"
        " utime + stime is rounded to clock ticks of %.0f ms, %.3f points over the window, the run time is "
        "not)\n",
        1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)),
        100.0 / static_cast<double>(sysconf(_SC_CLK_TCK)) / o.idleS);

    std::printf(
        "\nthreads of the last round that woke once a second or more: wake-ups/s, CPU %% by run time\n");
    auto printThreads = [&](const char* name, const Figures& f) {
        std::printf("%s\n", name);
        for (const ThreadFigures& t : f.perThread) {
            if (t.wakeups < 1) continue;
            std::printf("    %-7d %-18s %8.0f %7.2f\n", t.tid, t.comm.c_str(), t.wakeups, t.cpu);
        }
    };
    for (int program = 0; program < ProgramCount; ++program)
        printThreads(ProgramNames[program], idle[program].back());
    for (std::size_t r = 0; r < InputRates.size(); ++r)
        printThreads(("Zelbrin, port chosen, " + std::to_string(InputRates[r]) + " events/s in").c_str(),
                     loaded[r].back().figures);

    std::printf("\njack_lsp -c while Zelbrin idled, synthesizer chosen (round 1):\n%s", lspSynth.c_str());
    std::printf("jack_lsp -c while Zelbrin idled, JACK port chosen (round 1):\n%s", lspPort.c_str());
    std::printf("JACK xruns during the run: %zu\n", peer.xruns());

    XCloseDisplay(dpy);
    fs::remove_all(runtimeDir);
    return 0;
}
