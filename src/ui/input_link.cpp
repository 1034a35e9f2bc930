// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/input_link.h"

#include <QtGlobal>

#if !defined(Q_OS_WIN)
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#endif
#if defined(Q_OS_LINUX)
#include <sys/eventfd.h>
#endif

#include <cstring>
#include <type_traits>

namespace zelbrin::ui {

static_assert(std::is_trivially_copyable_v<midi::InputEvent>, "events are copied as bytes");

namespace {

#if !defined(Q_OS_WIN)
// The wake's two ends, neither blocking; false when the process has no descriptor left.
bool openWake(int* readEnd, int* writeEnd) {
#if defined(Q_OS_LINUX)
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return false;
    *readEnd = *writeEnd = fd;
    return true;
#else
    int fds[2];
    if (::pipe(fds) != 0) return false;
    for (int fd : fds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    *readEnd = fds[0];
    *writeEnd = fds[1];
    return true;
#endif
}

// Takes what the wakes wrote, so that the descriptor reads as empty again.
void drainWake(int readEnd) {
#if defined(Q_OS_LINUX)
    std::uint64_t count = 0;
    while (::read(readEnd, &count, sizeof count) < 0 && errno == EINTR) {
    }
#else
    char bytes[64];
    for (;;) {
        const ssize_t got = ::read(readEnd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
    }
#endif
}
#endif

}  // namespace

InputLink::InputLink(midi::MidiInputServices& input, piano::InputPlayer& player, QObject* parent)
    : QObject(parent), input_(input), player_(player) {
#if !defined(Q_OS_WIN)
    if (openWake(&wakeRead_, &wakeWrite_)) {
        woken_ = new QSocketNotifier(wakeRead_, QSocketNotifier::Read, this);
        connect(woken_, &QSocketNotifier::activated, this, &InputLink::onWoken);
    }
#endif
}

InputLink::~InputLink() {
    input_.setInputListener(nullptr);
#if !defined(Q_OS_WIN)
    delete woken_;
    if (wakeWrite_ >= 0 && wakeWrite_ != wakeRead_) ::close(wakeWrite_);
    if (wakeRead_ >= 0) ::close(wakeRead_);
#endif
}

void InputLink::listen() {
    input_.setInputListener([this](const midi::InputEvent& event) { push(event); });
}

void InputLink::push(const midi::InputEvent& event) {
    {
        std::lock_guard lock(mutex_);
        if (count_ == QueueSize) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        std::memcpy(&ring_[((head_ + count_) % QueueSize) * sizeof event], &event, sizeof event);
        ++count_;
    }
    if (!wakeQueued_.exchange(true)) wake();
}

void InputLink::wake() {
#if !defined(Q_OS_WIN)
    if (wakeWrite_ >= 0) {
#if defined(Q_OS_LINUX)
        const std::uint64_t one = 1;
#else
        const char one = 1;
#endif
        // An eventfd only refuses a count that would overflow; a full pipe is awake already.
        while (::write(wakeWrite_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        return;
    }
#endif
    QMetaObject::invokeMethod(this, &InputLink::onWoken, Qt::QueuedConnection);
}

bool InputLink::pop(midi::InputEvent* event) {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return false;
    std::memcpy(event, &ring_[head_ * sizeof *event], sizeof *event);
    --count_;
    head_ = count_ == 0 ? 0 : (head_ + 1) % QueueSize;
    return true;
}

void InputLink::onWoken() {
#if !defined(Q_OS_WIN)
    // Taken before the flag is cleared: a wake that comes after the clearing stays to be
    // read, and one that came before finds its events popped below.
    if (wakeRead_ >= 0) drainWake(wakeRead_);
#endif
    // Cleared first: what comes while these are played wakes this again.
    wakeQueued_.store(false);
    // One at a time: a box shown for one of them lets a later wake-up play the next
    // ones, and this loop goes on after them, in order.
    ++playing_;
    midi::InputEvent event;
    while (pop(&event)) player_.play(event);
    --playing_;
}

}  // namespace zelbrin::ui
