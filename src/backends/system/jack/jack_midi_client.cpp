// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/jack/jack_midi_client.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "backends/system/jack/backend_logs.h"
#include "backends/system/jack/jack_client_losses.h"
#include "backends/system/jack/jack_monitor.h"
#include "midi/midi_bytes.h"

namespace zelbrin::midi {

using namespace std::chrono_literals;

namespace {

// One message of the output queue, with the session it was queued in.
struct OutputRecord {
    std::uint32_t session = 0;
    std::uint8_t size = 0;
    std::array<std::uint8_t, 3> bytes{};
};
static_assert(std::is_trivially_copyable_v<OutputRecord> && std::is_trivially_copyable_v<InputEvent>,
              "the queues copy their records as bytes");

// How often an open whose exact name is taken asks again.
constexpr auto NameRetry = 50ms;

// The queues of a client gone, one of each kind, kept for the next client's. Each open
// runs on a thread of its own, whose heap the queues would come from, and a heap holds
// on to what was freed in it: new queues at each server restart left some 190 kB behind
// in one heap after another.
struct SpareQueues {
    std::mutex mutex;
    jack_ringbuffer_t* output = nullptr;  // guarded by mutex, as input
    jack_ringbuffer_t* input = nullptr;
};

// Never destroyed: a client left to libjack may still hold its queues at exit.
SpareQueues& spareQueues() {
    static SpareQueues* const instance = new SpareQueues;
    return *instance;
}

// The spare queue of that kind (empty), else a new one of size bytes; null when there is
// no memory for it.
jack_ringbuffer_t* takeQueue(jack_ringbuffer_t* SpareQueues::*kind, std::size_t size) {
    SpareQueues& spare = spareQueues();
    {
        const std::lock_guard lock(spare.mutex);
        if (jack_ringbuffer_t* queue = std::exchange(spare.*kind, nullptr)) return queue;
    }
    jack_ringbuffer_t* queue = jack_ringbuffer_create(size);
    // Locked into memory, so that the process cycle never waits for a page.
    if (queue != nullptr) jack_ringbuffer_mlock(queue);
    return queue;
}

// Keeps queue, which no thread uses any more, as the spare of its kind, emptied; frees it
// when there is one.
void giveBackQueue(jack_ringbuffer_t* SpareQueues::*kind, jack_ringbuffer_t* queue) {
    if (queue == nullptr) return;
    jack_ringbuffer_read_advance(queue, jack_ringbuffer_read_space(queue));
    SpareQueues& spare = spareQueues();
    {
        const std::lock_guard lock(spare.mutex);
        if (spare.*kind == nullptr) {
            spare.*kind = queue;
            return;
        }
    }
    jack_ringbuffer_free(queue);
}

}  // namespace

struct JackMidiClient::Shared {
    explicit Shared(Listener told)
        : listener(std::move(told)),
          output(takeQueue(&SpareQueues::output, OutputQueueSize * sizeof(OutputRecord) + 1)),
          input(takeQueue(&SpareQueues::input, InputQueueSize * sizeof(InputEvent) + 1)) {
        sem_init(&wake, 0, 0);
    }
    ~Shared() {
        stopRelay();
        giveBackQueue(&SpareQueues::output, output);
        giveBackQueue(&SpareQueues::input, input);
        sem_destroy(&wake);
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    void startRelay() {
        relay = std::thread([this] { relayEvents(); });
    }
    void stopRelay() {
        if (!relay.joinable()) return;
        stopping.store(true, std::memory_order_release);
        sem_post(&wake);
        relay.join();
    }

    // The relay thread: tells the listener what the process cycle read, in order.
    void relayEvents() {
        for (;;) {
            while (sem_wait(&wake) != 0 && errno == EINTR) {
            }
            if (stopping.load(std::memory_order_acquire)) return;
            InputEvent event;
            while (jack_ringbuffer_read_space(input) >= sizeof event) {
                jack_ringbuffer_read(input, reinterpret_cast<char*>(&event), sizeof event);
                listener(event);
            }
        }
    }

    // The process cycle's: false when the queue is full (the event is dropped).
    bool pushInput(const InputEvent& event) {
        if (jack_ringbuffer_write_space(input) < sizeof event) {
            inputDropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        jack_ringbuffer_write(input, reinterpret_cast<const char*>(&event), sizeof event);
        return true;
    }

    static int process(jack_nframes_t frames, void* arg) {
        static_cast<Shared*>(arg)->cycle(frames);
        return 0;
    }

    void cycle(jack_nframes_t frames) {
        bool told = false;
        void* in = jack_port_get_buffer(inPort, frames);
        const std::uint32_t count = jack_midi_get_event_count(in);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0) continue;
            if (const std::optional<InputEvent> message = wholeChannelMessage(event.buffer, event.size))
                told = pushInput(*message) || told;
        }
        // A connection broken is told once the cycles that may still carry its messages are
        // over: the server tells of the change before the cycle that applies it.
        const std::uint32_t now = jack_last_frame_time(client);
        const std::uint32_t noticed = goneNoticed.load(std::memory_order_acquire);
        if (noticed != goneTold &&
            static_cast<std::uint32_t>(now - goneAtFrame.load(std::memory_order_acquire)) >= 2 * frames) {
            InputEvent gone;
            gone.kind = InputEvent::Kind::SourceGone;
            for (; goneTold != noticed; ++goneTold) told = pushInput(gone) || told;
        }
        if (told) sem_post(&wake);

        void* out = jack_port_get_buffer(outPort, frames);
        jack_midi_clear_buffer(out);
        const std::uint32_t current = session.load(std::memory_order_acquire);
        std::uint64_t taken = 0;
        OutputRecord record;
        while (jack_ringbuffer_read_space(output) >= sizeof record) {
            jack_ringbuffer_peek(output, reinterpret_cast<char*>(&record), sizeof record);
            // A full port buffer keeps the rest for the next cycle.
            if (current != 0 && record.session == current &&
                jack_midi_event_write(out, 0, record.bytes.data(), record.size) != 0)
                break;
            jack_ringbuffer_read_advance(output, sizeof record);
            ++taken;
        }
        if (taken != 0) {
            takenAtFrame.store(now, std::memory_order_relaxed);
            written.fetch_add(taken, std::memory_order_release);
        }
        renderAudio(frames);
        cycles.fetch_add(1, std::memory_order_release);
    }

    // The ports' buffers are the server's: each cycle fills them, with silence when there
    // is nothing to render. A closeAudio that has seen inAudio false after taking the
    // ports away knows no cycle still writes to them.
    void renderAudio(jack_nframes_t frames) {
        inAudio.store(true, std::memory_order_seq_cst);
        if (audioPorts.load(std::memory_order_seq_cst)) {
            auto* left = static_cast<float*>(jack_port_get_buffer(leftPort, frames));
            auto* right = static_cast<float*>(jack_port_get_buffer(rightPort, frames));
            if (const AudioRender* render = audioRender.load(std::memory_order_acquire)) {
                (*render)(left, right, frames);
            } else {
                std::fill(left, left + frames, 0.0f);
                std::fill(right, right + frames, 0.0f);
            }
        }
        inAudio.store(false, std::memory_order_release);
    }

    Listener listener;
    jack_ringbuffer_t* output;
    jack_ringbuffer_t* input;
    sem_t wake{};
    std::atomic<bool> stopping{false};
    std::thread relay;

    // Set before the client is active, read-only afterwards.
    jack_client_t* client = nullptr;
    jack_port_t* inPort = nullptr;
    jack_port_t* outPort = nullptr;

    // Held by each call that waits on the server for the client (connecting, the close):
    // a call given up on that ends late must neither meet the close under way nor come
    // after it, on a client closed and freed.
    std::mutex calls;
    bool closed = false;  // guarded by calls

    std::atomic<bool> gone{false};               // our own shutdown notice
    std::atomic<std::uint32_t> session{0};       // the output's messages of this one are written
    std::atomic<std::uint64_t> written{0};       // output records taken by the cycles
    std::atomic<std::uint32_t> takenAtFrame{0};  // the cycle that took the last of them
    std::atomic<std::uint64_t> cycles{0};
    std::atomic<std::uint64_t> inputDropped{0};
    std::atomic<std::uint32_t> goneNoticed{0};
    std::atomic<std::uint32_t> goneAtFrame{0};
    std::uint32_t goneTold = 0;  // the process cycle's

    // The audio output: the ports are set (under calls) before audioPorts, and read by
    // the cycle only while it is; the render it uses is held by render.
    jack_port_t* leftPort = nullptr;
    jack_port_t* rightPort = nullptr;
    std::atomic<bool> audioPorts{false};
    std::atomic<const AudioRender*> audioRender{nullptr};
    std::atomic<bool> inAudio{false};
    std::shared_ptr<const AudioRender> render;  // guarded by calls
};

std::shared_ptr<JackMidiClient> JackMidiClient::open(const std::string& name,
                                                     std::shared_ptr<JackMonitor> monitor, Listener listener,
                                                     std::chrono::milliseconds nameWait) {
    silenceBackendLogs();
    auto shared = std::make_shared<Shared>(std::move(listener));
    if (shared->output == nullptr || shared->input == nullptr || monitor == nullptr) return nullptr;
    std::shared_ptr<JackMidiClient> self(new JackMidiClient);
    self->shared_ = shared;
    self->monitor_ = std::move(monitor);
    const SteadyClock::time_point nameBy = SteadyClock::now() + nameWait;
    for (;;) {
        const JackClientLosses::Opening opening(SteadyClock::now() + JackMonitor::CallBound);
        const bool exact = SteadyClock::now() < nameBy;
        jack_status_t status{};
        const auto options = static_cast<jack_options_t>(JackNoStartServer | (exact ? JackUseExactName : 0));
        self->client_ = jack_client_open(name.c_str(), options, &status);
        self->lossesAtOpen_ = opening.lossesAfter();
        if (self->client_ != nullptr) break;
        if (!exact || (status & JackNameNotUnique) == 0 || self->monitor_->serverGone()) return nullptr;
        std::this_thread::sleep_for(NameRetry);
    }
    // From here on a failure closes the client through the destructor.
    jack_client_t* client = self->client_;
    shared->client = client;
    shared->inPort = jack_port_register(client, InputPort, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    shared->outPort = jack_port_register(client, OutputPort, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (shared->inPort == nullptr || shared->outPort == nullptr) return nullptr;
    if (jack_set_process_callback(client, &Shared::process, shared.get()) != 0) return nullptr;
    jack_on_info_shutdown(
        client,
        [](jack_status_t, const char*, void* arg) {
            static_cast<Shared*>(arg)->gone.store(true, std::memory_order_release);
        },
        shared.get());
    self->inputName_ = jack_port_name(shared->inPort);
    self->outputName_ = jack_port_name(shared->outPort);
    shared->startRelay();
    if (jack_activate(client) != 0) return nullptr;
    return self;
}

JackMidiClient::~JackMidiClient() {
    close(SteadyClock::now() + JackMonitor::CallBound);
}

bool JackMidiClient::serverGone() const {
    return shared_->gone.load(std::memory_order_acquire) || monitor_->serverGone() ||
           JackClientLosses::losses() != lossesAtOpen_;
}

void JackMidiClient::close(SteadyClock::time_point deadline) {
    if (closed_) return;
    closed_ = true;
    if (client_ == nullptr) return;
    if (serverGone()) {
        // libjack frees the client at the process's next open, and stops its process
        // thread there: what that thread uses is kept until then.
        shared_->stopRelay();
        JackClientLosses::keepUntilFreed(shared_);
        return;
    }
    if (deadline > SteadyClock::now() && !monitor_->answering()) deadline = SteadyClock::now();
    callBefore(
        deadline,
        [client = client_, shared = shared_, losses = lossesAtOpen_]() mutable {
            // A loss meanwhile: libjack frees the client itself.
            if (JackClientLosses::losses() != losses || shared->gone.load(std::memory_order_acquire)) {
                shared->stopRelay();
                JackClientLosses::keepUntilFreed(std::move(shared));
                return true;
            }
            {
                const std::lock_guard lock(shared->calls);
                shared->closed = true;
                jack_client_close(client);  // the process cycle has ended once this returns
            }
            shared->stopRelay();
            return true;
        },
        monitor_->blockedCalls());
}

void JackMidiClient::noteSourceGone() {
    if (client_ == nullptr) return;
    shared_->goneAtFrame.store(monitor_->cycleStartFrame(), std::memory_order_release);
    shared_->goneNoticed.fetch_add(1, std::memory_order_acq_rel);
}

int JackMidiClient::connectOutput(const std::string& peer) {
    const std::lock_guard lock(shared_->calls);
    if (shared_->closed || serverGone()) return -1;
    jack_port_disconnect(client_, shared_->outPort);
    const int status = jack_connect(client_, outputName_.c_str(), peer.c_str());
    return status == EEXIST ? 0 : status;
}

int JackMidiClient::disconnectOutput(const std::string& peer) {
    const std::lock_guard lock(shared_->calls);
    if (shared_->closed || serverGone()) return -1;
    return jack_disconnect(client_, outputName_.c_str(), peer.c_str());
}

bool JackMidiClient::openAudio(std::shared_ptr<const AudioRender> render) {
    const std::lock_guard lock(shared_->calls);
    if (shared_->closed || serverGone() || render == nullptr) return false;
    if (shared_->audioPorts.load(std::memory_order_acquire)) return true;
    jack_client_t* client = client_;
    jack_port_t* left = jack_port_register(client, LeftPort, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_port_t* right =
        left != nullptr ? jack_port_register(client, RightPort, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0)
                        : nullptr;
    if (right == nullptr) {
        if (left != nullptr) jack_port_unregister(client, left);
        return false;
    }
    shared_->leftPort = left;
    shared_->rightPort = right;
    shared_->render = std::move(render);
    shared_->audioRender.store(shared_->render.get(), std::memory_order_release);
    shared_->audioPorts.store(true, std::memory_order_seq_cst);
    // Connected once the cycle fills them: what the server's buffers held before is no
    // sound of ours.
    if (const char** playback =
            jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | JackPortIsPhysical)) {
        if (playback[0] != nullptr) {
            jack_connect(client, jack_port_name(left), playback[0]);
            if (playback[1] != nullptr) jack_connect(client, jack_port_name(right), playback[1]);
        }
        jack_free(static_cast<void*>(playback));
    }
    return true;
}

void JackMidiClient::closeAudio(SteadyClock::time_point deadline) {
    const std::lock_guard lock(shared_->calls);
    if (shared_->closed || serverGone() || !shared_->audioPorts.load(std::memory_order_acquire)) return;
    // Silence first, which the server may still read from the ports until it has dropped
    // them; then the ports are the cycle's no more.
    shared_->audioRender.store(nullptr, std::memory_order_release);
    waitForOwnCycle(deadline);
    shared_->audioPorts.store(false, std::memory_order_seq_cst);
    while (shared_->inAudio.load(std::memory_order_seq_cst)) std::this_thread::yield();
    shared_->render.reset();
    jack_port_unregister(client_, shared_->leftPort);
    jack_port_unregister(client_, shared_->rightPort);
    shared_->leftPort = shared_->rightPort = nullptr;
}

bool JackMidiClient::audioOpen() const {
    return shared_->audioPorts.load(std::memory_order_acquire);
}

std::uint32_t JackMidiClient::sampleRate() const {
    return monitor_->sampleRate();
}

std::uint32_t JackMidiClient::beginOutput() {
    // 0 stands for no session.
    if (++lastSession_ == 0) ++lastSession_;
    shared_->session.store(lastSession_, std::memory_order_release);
    return lastSession_;
}

void JackMidiClient::endOutput(std::uint32_t session) {
    // A close that went on alone must not end the session of a later open.
    shared_->session.compare_exchange_strong(session, 0, std::memory_order_acq_rel);
}

bool JackMidiClient::queue(const ShortMessageBytes& message) {
    OutputRecord record;
    record.session = lastSession_;
    record.size = static_cast<std::uint8_t>(message.size);
    for (std::size_t i = 0; i < message.size && i < record.bytes.size(); ++i)
        record.bytes[i] = message.bytes[i];
    if (jack_ringbuffer_write_space(shared_->output) < sizeof record) return false;
    jack_ringbuffer_write(shared_->output, reinterpret_cast<const char*>(&record), sizeof record);
    ++queued_;
    return true;
}

bool JackMidiClient::waitUntilDelivered(std::uint64_t count, SteadyClock::time_point deadline) const {
    while (shared_->written.load(std::memory_order_acquire) < count) {
        if (serverGone() || SteadyClock::now() > deadline) return false;
        std::this_thread::sleep_for(250us);
    }
    return monitor_->waitForFrames(shared_->takenAtFrame.load(std::memory_order_relaxed),
                                   2 * monitor_->bufferSize(), deadline);
}

bool JackMidiClient::waitForOwnCycle(SteadyClock::time_point deadline) const {
    // The cycle under way at the call may have begun before it: the one after it has not.
    const std::uint64_t before = shared_->cycles.load(std::memory_order_acquire);
    while (shared_->cycles.load(std::memory_order_acquire) < before + 2) {
        if (serverGone() || SteadyClock::now() > deadline) return false;
        std::this_thread::sleep_for(250us);
    }
    return true;
}

}  // namespace zelbrin::midi
