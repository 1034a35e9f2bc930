// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the ALSA sequencer's announce port on a thread of its own: tells when a port
// starts, ends or changes, and when a subscription (a connection) between two ports is
// made or removed. Clients that start, end or rename themselves are not told: the port
// list opens a client of its own at each reading, which would tell of itself again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

typedef struct _snd_seq snd_seq_t;

namespace zelbrin::midi {

class AlsaAnnounceWatch {
public:
    using PortsChanged = std::function<void()>;
    // Ports named "client:port"; a port already gone when the notice is read has an
    // empty name.
    using ConnectionChanged =
        std::function<void(const std::string& sender, const std::string& dest, bool connected)>;

    // A watch under a client named clientName, its callbacks run on its thread; null
    // when the sequencer cannot be opened or refuses the announce port.
    static std::unique_ptr<AlsaAnnounceWatch> start(const std::string& clientName, PortsChanged portsChanged,
                                                    ConnectionChanged connectionChanged);
    // Stops the thread and closes the client.
    ~AlsaAnnounceWatch();
    AlsaAnnounceWatch(const AlsaAnnounceWatch&) = delete;
    AlsaAnnounceWatch& operator=(const AlsaAnnounceWatch&) = delete;

private:
    AlsaAnnounceWatch() = default;
    void run();
    void readEvents();
    std::string portName(int client, int port);

    snd_seq_t* seq_ = nullptr;
    int stopPipe_[2] = {-1, -1};
    PortsChanged portsChanged_;
    ConnectionChanged connectionChanged_;
    std::thread thread_;
};

}  // namespace zelbrin::midi
