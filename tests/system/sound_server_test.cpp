// SPDX-License-Identifier: GPL-3.0-or-later
// How the built-in synthesizer answers its first open from a sound server it finds
// running: the quick look for PulseAudio's socket, and a server that answers the look
// but fails FluidSynth's own connection. The servers here are unix sockets of the
// test's own in a runtime folder of its own; no real sound server is involved.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "backends/system/synth/sound_server_probe.h"
#include "backends/system/system_midi_services.h"
#include "midi/services/result_codes.h"

namespace zelbrin::midi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets an environment variable for the test's length, or unsets it with an empty value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value.empty()) {
            unsetenv(name);
        } else {
            setenv(name, value.c_str(), 1);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A runtime folder of the test's own, where PULSE_SERVER and PULSE_RUNTIME_PATH say
// nothing and no server listens.
class RuntimeFolder : public ::testing::Test {
protected:
    RuntimeFolder()
        : dir_(fs::temp_directory_path() / ("zelbrin-sound-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          runtime_("XDG_RUNTIME_DIR", dir_.string()),
          server_("PULSE_SERVER", ""),
          pulseRuntime_("PULSE_RUNTIME_PATH", "") {
        fs::create_directories(dir_ / "pulse");
    }
    ~RuntimeFolder() override {
        stopServer();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path socketPath() const { return dir_ / "pulse/native"; }

    // A server at the socket that takes each connection and closes it at once, as a
    // server that refuses its clients does.
    void startServer() {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(listener_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath().c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener_, 8), 0);
        accepter_ = std::thread([this] {
            while (true) {
                const int client = ::accept(listener_, nullptr, nullptr);
                if (client < 0) return;
                ::close(client);
            }
        });
    }
    void stopServer() {
        if (listener_ < 0) return;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (accepter_.joinable()) accepter_.join();
        listener_ = -1;
    }

    fs::path dir_;
    ScopedEnv runtime_, server_, pulseRuntime_;
    int listener_ = -1;
    std::thread accepter_;
};

TEST_F(RuntimeFolder, PulseAudiosSocketIsLookedForWhereLibpulseLooksWhenNoServerIsNamed) {
    EXPECT_EQ(defaultPulseSocket(), socketPath());
    {
        const ScopedEnv own("PULSE_RUNTIME_PATH", "/run/elsewhere");
        EXPECT_EQ(defaultPulseSocket(), fs::path("/run/elsewhere/native"));
    }
    {
        // A named server may be anywhere, a remote one too: the look cannot tell.
        const ScopedEnv named("PULSE_SERVER", "tcp:localhost:4713");
        EXPECT_EQ(defaultPulseSocket(), std::nullopt);
        startServer();
        EXPECT_FALSE(pulseServerListening());
        stopServer();
    }
    const ScopedEnv none("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(defaultPulseSocket(), std::nullopt);
}

// Faults guarded: a server taken for running when only its socket file is left behind
// (a crashed server), and one that listens missed.
TEST_F(RuntimeFolder, OnlyASocketThatTakesConnectionsCountsAsARunningServer) {
    EXPECT_FALSE(pulseServerListening()) << "no socket at all";
    startServer();
    EXPECT_TRUE(pulseServerListening());
    stopServer();
    ASSERT_TRUE(fs::exists(socketPath())) << "the socket file outlives its server";
    EXPECT_FALSE(pulseServerListening()) << "a socket file that nobody listens on";
}

SystemServicesOptions pulseOnly() {
    SystemServicesOptions options;
    options.synth.offline = false;
    options.synth.audioDrivers = {"pulseaudio"};
    options.useAlsa = false;
    options.useJack = false;
    return options;
}

// Faults guarded: a first open that waits for FluidSynth where a server runs (the
// window's start held up), and one that, answered early, hides a set-up that failed
// after all: later opens and sends must then fail with the cause and its text.
TEST_F(RuntimeFolder, AServerFoundRunningAnswersTheFirstOpenAtOnceAndAFailedSetUpShowsLater) {
    startServer();
    SystemMidiServices services(pulseOnly());
    MidiOutHandle handle = 0;
    // Had the open waited for the set-up, it would have failed as the later ones do.
    ASSERT_EQ(services.open(&handle, 0), result::NoError) << "a running server answers the open";
    EXPECT_EQ(services.synth().audioDriver(), "") << "FluidSynth's connection fails: the server closes it";

    EXPECT_EQ(services.shortMsg(handle, 0x007F3590), result::NoAudio);
    MidiOutHandle again = 0;
    EXPECT_EQ(services.open(&again, MidiMapperId), result::NoAudio);
    char text[MaxErrorText];
    ASSERT_EQ(services.getErrorText(result::NoAudio, text, sizeof text), result::NoError);
    EXPECT_NE(std::string(text).find("(tried PulseAudio)"), std::string::npos) << text;
}

TEST_F(RuntimeFolder, WithNoServerFoundTheFirstOpenWaitsForFluidSynthAndFailsAsItDoes) {
    const auto started = std::chrono::steady_clock::now();
    SystemMidiServices services(pulseOnly());
    MidiOutHandle handle = 0;
    EXPECT_EQ(services.open(&handle, 0), result::NoAudio);
    EXPECT_EQ(handle, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

}  // namespace
}  // namespace zelbrin::midi
