// SPDX-License-Identifier: GPL-3.0-or-later
// Child processes for the system tests: a program started with its output in a file,
// stopped by its own pid (never by name), and a JACK dummy server under a name of its
// own that is always stopped, with its leftovers, when the fixture goes. A program that
// includes this runs in a /dev/shm of its own where it can (own_shm.h).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/system/jack/jack_monitor.h"
#include "own_shm.h"

namespace zelbrin::testing {

// Polls condition every 10 ms until it holds or timeout passes; returns the last result.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline std::string findOnPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return program;
}

class ChildProcess {
public:
    // Starts argv[0], found on PATH, with stdout and stderr appended to outputFile and
    // stdin from /dev/null. The child gets deathSignal if this process dies first, so
    // no server outlives a crashed test.
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& outputFile,
                 int deathSignal = SIGKILL)
        : output_(outputFile) {
        const std::string program = findOnPath(argv.at(0));
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            prctl(PR_SET_PDEATHSIG, deathSignal);
            if (getppid() != parent) _exit(127);
            const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            const int in = open("/dev/null", O_RDONLY);
            if (out < 0 || in < 0) _exit(127);
            dup2(in, 0);
            dup2(out, 1);
            dup2(out, 2);
            execv(program.c_str(), args.data());
            _exit(127);
        }
    }
    ~ChildProcess() { stop(SIGKILL); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Sends signal to the child, if it runs; false otherwise.
    bool signal(int number) const { return pid_ > 0 && ::kill(pid_, number) == 0; }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }
    // Sends signal and reaps the child; waits at most 5 s before a SIGKILL.
    void stop(int signal = SIGTERM) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        if (!waitFor([this] { return !running(); }, std::chrono::seconds(5))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    std::string output() const {
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    pid_t pid_ = -1;
    std::filesystem::path output_;
};

// Serializes starting and stopping JACK servers on this machine. jackd keeps one
// registry of servers in shared memory, and servers that start or stop at the same
// moment can spoil each other's start (their clients then find no server) and leave
// dead entries behind. Every test that runs jackd may take this lock file.
class JackServerLock {
public:
    JackServerLock() : fd_(open("/tmp/zelbrin-jackd.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~JackServerLock() {
        if (fd_ >= 0) close(fd_);  // closing releases the lock
    }
    JackServerLock(const JackServerLock&) = delete;
    JackServerLock& operator=(const JackServerLock&) = delete;

private:
    int fd_;
};

// A JACK server with the dummy driver (48 kHz, 64-frame periods unless told) under a
// name unique to this process and call. Sets JACK_DEFAULT_SERVER so libjack in this
// process and in children started afterwards reach it.
class DummyJackServer {
public:
    // A late client makes an overrun, which drops the MIDI of its cycle at the peer; on a
    // loaded machine that happens now and then. Longer periods make overruns rarer, and a
    // synchronous server waits for late clients instead (up to its client time-out).
    // startNow false: the name is set, and the server starts with start().
    explicit DummyJackServer(int periodFrames = 64, bool synchronous = false, bool startNow = true) {
        static int serial = 0;
        name_ = "zelbrin-sys-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        dir_ = std::filesystem::temp_directory_path() / name_;
        std::filesystem::create_directories(dir_);
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        // No realtime scheduling: CI containers often forbid it, and the tests need none.
        argv_ = {"jackd", "--no-realtime", "-n", name_};
        if (synchronous) argv_.push_back("--sync");
        for (const char* arg : {"-d", "dummy", "-r", "48000", "-p"}) argv_.push_back(arg);
        argv_.push_back(std::to_string(periodFrames));
        if (startNow) start();
    }
    // Starts the server (again, after kill) under its name; true once it answers.
    bool start() {
        {
            const JackServerLock lock;
            server_ = std::make_unique<ChildProcess>(argv_, dir_ / "jackd.log", SIGTERM);
        }
        ready_ = waitFor([] { return midi::jackServerRunning(); }, std::chrono::seconds(10));
        return ready_;
    }
    ~DummyJackServer() {
        resume();  // a stopped server would take no signal but SIGKILL
        // Clients first, with SIGINT: jack_midi_dump closes its client on SIGINT but dies
        // on SIGTERM, and the server then waits seconds for the dead client on its way out.
        for (auto& client : clients_) client->stop(SIGINT);
        clients_.clear();
        if (server_ != nullptr) {
            const JackServerLock lock;
            server_->stop(SIGTERM);
        }
        removeLeftovers();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    DummyJackServer(const DummyJackServer&) = delete;
    DummyJackServer& operator=(const DummyJackServer&) = delete;

    // Whether the server answered within 10 s of its start.
    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }
    std::string log() const { return server_ != nullptr ? server_->output() : std::string(); }

    // Stops the server under its clients' feet. SIGTERM, not SIGKILL: a killed jackd
    // never frees its entry in JACK's registry of at most 8 servers, so every such
    // kill would cost this machine a server for good. Clients are told of the
    // shutdown either way.
    void kill() {
        const JackServerLock lock;
        if (server_ != nullptr) server_->stop(SIGTERM);
    }

    // Stalls the server as a swapped-out or debugged one does (SIGSTOP): it answers no
    // client until resume (SIGCONT), and its clients' calls that wait on it block.
    void pause() { paused_ = (server_ != nullptr && server_->signal(SIGSTOP)) || paused_; }
    void resume() {
        if (paused_ && server_ != nullptr) server_->signal(SIGCONT);
        paused_ = false;
    }

    // Starts a client program against this server; it lives until the fixture goes.
    ChildProcess& startClient(const std::vector<std::string>& argv, const std::string& logName) {
        clients_.push_back(std::make_unique<ChildProcess>(argv, dir_ / logName));
        return *clients_.back();
    }

private:
    // Clients that outlive their server leave semaphores named after it in /dev/shm.
    void removeLeftovers() {
        std::error_code ignored;
        for (const auto& file : std::filesystem::directory_iterator("/dev/shm", ignored)) {
            if (file.path().filename().string().find("_" + name_ + "_") != std::string::npos) {
                std::filesystem::remove(file.path(), ignored);
            }
        }
    }

    std::string name_;
    std::vector<std::string> argv_;
    bool ready_ = false;
    bool paused_ = false;
    std::filesystem::path dir_;
    std::unique_ptr<ChildProcess> server_;
    std::vector<std::unique_ptr<ChildProcess>> clients_;
};

}  // namespace zelbrin::testing
