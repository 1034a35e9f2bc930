// A port-less JACK client that watches one server's life: it tells whether a server
// runs (never starting one) and notices when the server shuts down, which the MIDI
// ports opened through RtMidi cannot report themselves. It sends and receives nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;

namespace zelbrin::midi {

class JackMonitor {
public:
    // Connects to the server libjack would use (JACK_DEFAULT_SERVER or "default").
    // Null, quickly and without a word on stderr, when no server runs.
    static std::shared_ptr<JackMonitor> connect(const std::string& clientName);

    // Closes the client, unless the server has gone (see the definition).
    ~JackMonitor();
    JackMonitor(const JackMonitor&) = delete;
    JackMonitor& operator=(const JackMonitor&) = delete;

    // True once the server has shut down or dropped this client; never false again.
    bool serverGone() const { return gone_->load(std::memory_order_acquire); }

    // The name the server gave this client (it may add a suffix to clientName).
    const std::string& clientName() const { return name_; }
    std::uint32_t bufferSize() const { return bufferSize_; }
    std::uint32_t sampleRate() const { return sampleRate_; }

    // The server's frame time at the start of its current cycle: it grows by
    // bufferSize() with each cycle. libjack keeps it in memory it shares with the
    // server, so any thread may read it.
    std::uint32_t cycleStartFrame() const;
    // Waits until the server has begun a cycle at least frames after startFrame (a
    // cycleStartFrame reading); false when the server goes or timeout passes first.
    bool waitForFrames(std::uint32_t startFrame, std::uint32_t frames,
                       std::chrono::milliseconds timeout) const;

    // The full names of the ports connected to portName, as the server's running graph
    // has them (a connection just asked for shows here once the server applied it);
    // empty for a port that does not exist.
    std::vector<std::string> connectionsOf(const std::string& portName) const;

    // The full names of the MIDI input ports at the server, in the server's order (the
    // ports RtMidi's JACK output lists); empty once the server has gone.
    std::vector<std::string> midiInputPorts() const;

private:
    JackMonitor() = default;

    jack_client_t* client_ = nullptr;
    // Shared with libjack's shutdown callback, which may run on libjack's thread.
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
    std::string name_;
    std::uint32_t bufferSize_ = 0;
    std::uint32_t sampleRate_ = 0;
};

// Whether a JACK server runs, without starting one and without printing.
bool jackServerRunning();

}  // namespace zelbrin::midi
