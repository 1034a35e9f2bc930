// SPDX-License-Identifier: GPL-3.0-or-later
// Tells when the ports of the ALSA sequencer or of the JACK server may have come or
// gone, and when a connection to a port was made or broken: from JACK's notices to the
// port list's monitor, from the ALSA sequencer's announce port, and from a JACK server
// that starts while none runs. JACK cannot tell of a server that starts, so while the
// port list has none the watch looks for one four times a second on a thread of its
// own; nothing else polls. Callbacks run on the thread that learnt of the change.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backends/system/common/bounded_call.h"
#include "backends/system/common/port_entry.h"
#include "backends/system/jack/jack_monitor.h"
#include "midi/services/midi_services.h"

namespace zelbrin::midi {

class AlsaAnnounceWatch;

class PortWatch {
public:
    // Ports are named as the systems name them: "client:port" at both (ALSA's without
    // the numbers RtMidi adds).
    using ConnectionCallback = std::function<void(PortSystem system, const std::string& one,
                                                  const std::string& other, bool connected)>;

    // clientName names the ALSA client that reads the announce port and the JACK client
    // that looks for a server ("<clientName> probe"). useAlsa / useJack leave a system
    // out; the ALSA sequencer is watched only when it can be opened now.
    PortWatch(const std::string& clientName, bool useAlsa, bool useJack);
    // Stops its threads; a look for a JACK server under way is given up on at its bound.
    ~PortWatch();
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    // See MidiServices::setDevicesChangedCallback.
    void setDevicesChanged(DevicesChangedCallback callback);
    // Told of each connection to or from any port made or broken, with the same
    // contract as the devices' callback.
    void setConnectionChanged(ConnectionCallback callback);

    // The listener the port list's JACK monitor is opened with.
    std::shared_ptr<JackMonitor::Listener> jackListener() const;

    // The port list has no running JACK server (none ran, or it shut down): the watch
    // looks for one until jackServerFound, and tells the devices' callback once one
    // answers.
    void lookForJackServer();
    void jackServerFound();

private:
    class Relay;
    void lookOut();

    std::shared_ptr<Relay> relay_;
    std::unique_ptr<AlsaAnnounceWatch> alsa_;
    const bool useJack_;
    const std::string probeName_;
    // The server's own count of calls given up on: a probe waits behind none of them.
    const BlockedCallCount serverBlocked_ = blockedCallsOfCurrentServer();
    std::mutex mutex_;
    std::condition_variable wake_;
    bool looking_ = false;
    bool stopping_ = false;
    std::thread lookout_;
};

}  // namespace zelbrin::midi
