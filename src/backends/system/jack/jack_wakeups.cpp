// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/jack/jack_wakeups.h"

#include <jack/jack.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "backends/system/common/bounded_call.h"
#include "backends/system/jack/jack_client_losses.h"

namespace zelbrin::midi {

namespace {

// Enough for the stale entries one start-up or restart leaves, and the free numbers
// below them.
constexpr int MaxClearingClients = 8;
constexpr const char* ClearingClientName = "Zelbrin check";
constexpr const char* DeletedMark = " (deleted)";
// How long a removed peer's file may stay mapped while our open clients handle its notice.
constexpr auto NoticeSettleTime = std::chrono::milliseconds(50);

// The start of the names of the current server's futex files, as libjack builds them.
std::string futexFilePrefix() {
    std::string prefix = "jack_sem.";
    if (std::getenv("JACK_PROMISCUOUS_SERVER") == nullptr) prefix += std::to_string(getuid()) + "_";
    return prefix + currentJackServerName() + "_";
}

// libjack writes the separators of a path in a client's name as '_' in its file name.
std::string futexFileName(const std::string& prefix, const std::string& clientName) {
    std::string name = prefix + clientName;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] == '/' || name[i] == '\\') name[i] = '_';
    }
    return name;
}

struct FutexMappings {
    int removed = 0;  // files of the server's that it has unlinked
    bool clientsOwn = false;
};

// What this process maps of the current server's futex files; clientName's own file is
// looked for when it is given.
FutexMappings readFutexMappings(const std::string& prefix, const std::string& clientName = {}) {
    FutexMappings found;
    const std::string own = clientName.empty() ? std::string() : futexFileName(prefix, clientName);
    const std::string mark = DeletedMark;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/jack_sem.") == std::string::npos) continue;  // most lines, at once
        const std::size_t slash = line.rfind('/');
        if (slash == std::string::npos || line.compare(slash + 1, prefix.size(), prefix) != 0) continue;
        std::string name = line.substr(slash + 1);
        const bool removed =
            name.size() > mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0;
        if (removed) {
            ++found.removed;
        } else if (!own.empty() && name == own) {
            found.clientsOwn = true;
        }
    }
    return found;
}

}  // namespace

std::string currentJackServerName() {
    const char* named = std::getenv("JACK_DEFAULT_SERVER");
    return named != nullptr && *named != '\0' ? named : "default";
}

int clearStaleJackWakeups() {
    const std::string prefix = futexFilePrefix();
    // A peer's file also shows removed for the moment between the server's removal and
    // our open clients' handling of its notice; only an entry that stays is stale. Each
    // clearing client that comes and goes is a notice to every client of the server, and
    // a notice that reaches a client as it closes can hang it (libjack cancels the thread
    // that handles it, with a lock of its own held).
    if (readFutexMappings(prefix).removed == 0) return 0;
    const SteadyClock::time_point settleBy = SteadyClock::now() + NoticeSettleTime;
    bool stale = true;
    while (stale && SteadyClock::now() < settleBy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stale = readFutexMappings(prefix).removed > 0;
    }
    if (!stale) return 0;
    // One clearing at a time: two would hand each other's numbers about.
    static std::mutex clearing;
    const std::lock_guard lock(clearing);

    std::vector<jack_client_t*> held;  // given numbers of their own: kept, so that the next goes higher
    std::uint64_t lossesAtOpen = 0;
    // A loss since the first open: libjack frees the clients held here at the next open.
    const auto lost = [&lossesAtOpen] { return JackClientLosses::losses() != lossesAtOpen; };
    int cleared = 0;
    for (int i = 0; i < MaxClearingClients && readFutexMappings(prefix).removed > 0; ++i) {
        jack_client_t* client = jack_client_open(ClearingClientName, JackNoStartServer, nullptr);
        if (client == nullptr) break;
        // The first open may have freed the clients of a lost server (see JackClientLosses).
        if (i == 0) lossesAtOpen = JackClientLosses::losses();
        if (lost()) break;
        if (readFutexMappings(prefix, jack_get_client_name(client)).clientsOwn) {
            held.push_back(client);
        } else {
            jack_client_close(client);
            ++cleared;
        }
    }
    if (lost()) return cleared;
    for (jack_client_t* client : held) jack_client_close(client);
    return cleared;
}

}  // namespace zelbrin::midi
