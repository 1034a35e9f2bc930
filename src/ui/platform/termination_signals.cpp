// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/termination_signals.h"

#include <QtGlobal>

#if !defined(Q_OS_WIN)
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <iterator>
#endif

namespace zelbrin::ui {

#if defined(Q_OS_WIN)
// Carries termination signals out of a signal handler into the Qt event loop. On Unix the handler
// keeps the signal in caughtSignal and writes to signalPipe, whose other end a socket notifier
// watches. Catching comes first, since it fills the pair and the inherited actions that routing
// and releasing rely on. On Windows nothing is caught.
void catchTerminationSignals() {}
void releaseTerminationSignals() {}
bool terminationRequested() {
    return false;
}
void routeTerminationSignals(QObject&, std::function<void()>) {}
#else
namespace {

// The handler only records the signal and writes a byte to a socket pair, which the
// window's event loop watches.
constexpr int TerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t caughtSignal = 0;
struct sigaction inheritedActions[std::size(TerminationSignals)];

void onTerminationSignal(int signal) {
    // The handler may interrupt code about to look at errno, which write can change.
    const int saved = errno;
    // The first signal wins: SIGTERM followed by SIGINT leaves SIGTERM to be raised again.
    if (caughtSignal == 0) caughtSignal = signal;
    const char byte = 1;
    // The socket does not block, so with a full buffer the byte is lost, but those already waiting
    // wake the reader.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void catchTerminationSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(TerminationSignals); ++i) {
        // Saved even for an ignored signal, because releasing restores every entry.
        sigaction(TerminationSignals[i], nullptr, &inheritedActions[i]);
        if (inheritedActions[i].sa_handler == SIG_IGN) continue;
        sigaction(TerminationSignals[i], &action, nullptr);
    }
}

void releaseTerminationSignals() {
    for (std::size_t i = 0; i < std::size(TerminationSignals); ++i)
        sigaction(TerminationSignals[i], &inheritedActions[i], nullptr);
    if (caughtSignal != 0) ::raise(caughtSignal);
}

bool terminationRequested() {
    return caughtSignal != 0;
}

void routeTerminationSignals(QObject& context, std::function<void()> onSignal) {
    if (signalPipe[0] < 0) return;
    // A byte written before this point still waits in the socket, so an earlier signal fires the
    // notifier too.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &context);
    QObject::connect(notifier, &QSocketNotifier::activated, &context,
                     [notifier, onSignal = std::move(onSignal)] {
                         char byte = 0;
                         [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
                         // Off before the callback, which may run a loop of its own where further
                         // bytes would call it again.
                         notifier->setEnabled(false);
                         onSignal();
                     });
}
#endif

}  // namespace zelbrin::ui
