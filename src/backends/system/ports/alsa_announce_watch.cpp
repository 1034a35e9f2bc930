// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/ports/alsa_announce_watch.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "backends/system/jack/backend_logs.h"

namespace zelbrin::midi {

// Turns the sequencer's announcements into two callbacks. start subscribes a non-blocking client
// to the system's announce port, makes a stop pipe and starts the thread last; that thread sleeps
// in poll and drains the queue at each wake. The destructor wakes it through the pipe and joins it
// before closing the descriptors it uses. A callback must not destroy the watch, as the thread
// would then join itself.
std::unique_ptr<AlsaAnnounceWatch> AlsaAnnounceWatch::start(const std::string& clientName,
                                                            PortsChanged portsChanged,
                                                            ConnectionChanged connectionChanged) {
    silenceBackendLogs();
    std::unique_ptr<AlsaAnnounceWatch> watch(new AlsaAnnounceWatch);
    if (snd_seq_open(&watch->seq_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
        watch->seq_ = nullptr;
        return nullptr;
    }
    snd_seq_set_client_name(watch->seq_, clientName.c_str());
    // Only written to by the system: no other client may subscribe to it, and the port
    // lists (which show ports others may subscribe to) leave it out.
    const int port = snd_seq_create_simple_port(watch->seq_, "announce",
                                                SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                SND_SEQ_PORT_TYPE_APPLICATION);
    // From here on a bare return is enough: the destructor closes what has been opened so far and,
    // with no thread started, skips the join.
    if (port < 0 ||
        snd_seq_connect_from(watch->seq_, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0)
        return nullptr;
    if (pipe2(watch->stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    // Stored before the thread starts, since it reads them without a lock.
    watch->portsChanged_ = std::move(portsChanged);
    watch->connectionChanged_ = std::move(connectionChanged);
    // The raw pointer stays good when the unique_ptr is moved to the caller, and the destructor
    // joins before any member goes.
    watch->thread_ = std::thread([raw = watch.get()] { raw->run(); });
    return watch;
}

AlsaAnnounceWatch::~AlsaAnnounceWatch() {
    if (thread_.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = write(stopPipe_[1], &stop, 1);
        thread_.join();
    }
    for (const int fd : stopPipe_) {
        if (fd >= 0) close(fd);
    }
    if (seq_ != nullptr) snd_seq_close(seq_);
}

void AlsaAnnounceWatch::run() {
    const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
    // Slot 0 is the stop pipe and the sequencer's descriptors follow: a count of 1 makes two
    // slots.
    std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
    fds[0] = {stopPipe_[0], POLLIN, 0};
    snd_seq_poll_descriptors(seq_, fds.data() + 1, static_cast<unsigned int>(count), POLLIN);
    while (true) {
        // A signal that interrupts poll does not end the thread: the stop slot still reads 0 from
        // before, and readEvents returns at once on an empty queue.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
        if (fds[0].revents != 0) return;
        readEvents();
    }
}

void AlsaAnnounceWatch::readEvents() {
    // Reads until the queue is empty, which a non-blocking client reports as an error: one read
    // may fetch several events into the library's own buffer, and poll would not wake again for
    // those.
    while (true) {
        snd_seq_event_t* event = nullptr;
        const int read = snd_seq_event_input(seq_, &event);
        if (read == -ENOSPC) {
            // Notices were lost while the queue was full: whatever they said, read again.
            portsChanged_();
            continue;
        }
        if (read < 0 || event == nullptr) return;
        switch (event->type) {
            case SND_SEQ_EVENT_PORT_START:
            case SND_SEQ_EVENT_PORT_EXIT:
            case SND_SEQ_EVENT_PORT_CHANGE:
                portsChanged_();
                break;
            case SND_SEQ_EVENT_PORT_SUBSCRIBED:
            case SND_SEQ_EVENT_PORT_UNSUBSCRIBED: {
                const snd_seq_connect_t& connect = event->data.connect;
                connectionChanged_(portName(connect.sender.client, connect.sender.port),
                                   portName(connect.dest.client, connect.dest.port),
                                   event->type == SND_SEQ_EVENT_PORT_SUBSCRIBED);
                break;
            }
            default:
                break;
        }
    }
}

std::string AlsaAnnounceWatch::portName(int client, int port) {
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    std::string name;
    // The chain stops at the first failure, so the name is either whole or empty, and a pointer
    // not yet allocated stays null for the checks below.
    if (snd_seq_client_info_malloc(&clientInfo) == 0 && snd_seq_port_info_malloc(&portInfo) == 0 &&
        snd_seq_get_any_client_info(seq_, client, clientInfo) == 0 &&
        snd_seq_get_any_port_info(seq_, client, port, portInfo) == 0) {
        name = std::string(snd_seq_client_info_get_name(clientInfo)) + ":" +
               snd_seq_port_info_get_name(portInfo);
    }
    if (portInfo != nullptr) snd_seq_port_info_free(portInfo);
    if (clientInfo != nullptr) snd_seq_client_info_free(clientInfo);
    return name;
}

}  // namespace zelbrin::midi
