// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/instance_channel.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QtGlobal>

#include "instance/lock_leftovers.h"
#include "instance/request_listener.h"
#include "instance/request_sender.h"

#if !defined(Q_OS_WIN)
#include "instance/local_socket.h"
#endif

namespace zelbrin::instance {

namespace {

constexpr int HandOverTickMs = 100;
// A delivered request is sent again after this many ticks if the lock is still held:
// a copy that took the lock in between has to be asked too.
constexpr int RedeliverTicks = 10;
// A client that has not sent a well-formed request by then is dropped.
constexpr int ClientTimeoutMs = 2000;
// How often the running copy makes sure it still listens: a copy that no longer listens
// could never be asked to close.
#if defined(Q_OS_WIN)
// Qt's server on a named pipe stops for good when accepting a connection fails (out of
// handles while a flood of clients waits out its timeout, say), and a pipe is no file
// whose change a watch could tell of.
constexpr int ListenCheckMs = 1000;
#else
// Beside the watch on the folder, which tells at once of a socket file removed or replaced
// (the listener itself tries again after a failed accept): for what no watch tells, a
// watch the system refused (out of inotify watches) or a folder made anew.
constexpr int ListenCheckMs = 30000;
// The folder is shared with other programs: a burst of changes there is checked once,
// this much after its first.
constexpr int FolderChangeCheckMs = 100;
#endif

}  // namespace

InstanceChannel::InstanceChannel(const QString& folder, QObject* parent)
    : QObject(parent),
      folder_(folder),
      socketPath_(QDir(folder).filePath(QStringLiteral("zelbrin.socket"))),
      lock_(QDir(folder).filePath(QStringLiteral("zelbrin.lock"))) {
    // Only a lock whose process is gone is stale; a long-running copy's lock never ages.
    lock_.setStaleLockTime(0);
    handOverTimer_.setInterval(HandOverTickMs);
    connect(&handOverTimer_, &QTimer::timeout, this, &InstanceChannel::onHandOverTick);
    listenCheck_.setInterval(ListenCheckMs);
    connect(&listenCheck_, &QTimer::timeout, this, &InstanceChannel::listenUnlessListening);
#if !defined(Q_OS_WIN)
    folderChanged_.setSingleShot(true);
    folderChanged_.setInterval(FolderChangeCheckMs);
    connect(&folderChanged_, &QTimer::timeout, this, &InstanceChannel::listenUnlessListening);
#endif
}

InstanceChannel::~InstanceChannel() {
    if (server_) server_->close();
}

QByteArray InstanceChannel::closeRequest() {
    return QByteArrayLiteral("zelbrin close 1\n");
}

bool InstanceChannel::listening() const {
    return server_ && server_->isListening();
}

InstanceChannel::LockOutcome InstanceChannel::takeLock() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (lock_.tryLock(0)) {
            lockIdentity_ = identityOf(lock_.fileName());
            return LockOutcome::Taken;
        }
        if (lock_.error() != QLockFile::LockFailedError) return LockOutcome::Unusable;
        if (attempt > 0) break;
        switch (clearLeftover(lock_.fileName(), socketPath_)) {
            case Leftover::Cleared:
                continue;
            case Leftover::Immovable:
                return LockOutcome::Unusable;
            case Leftover::Kept:
                return LockOutcome::Held;
        }
    }
    return LockOutcome::Held;
}

bool InstanceChannel::claim() {
#if !defined(Q_OS_WIN)
    // A socket path with no address (too long, on a system with no way round it): no
    // copy could listen there, so none could be asked to close. The program runs
    // without the channel, and no copy says it closes one that goes on running.
    if (!localSocketAddressable(socketPath_)) return true;
#endif
    switch (takeLock()) {
        case LockOutcome::Taken:
            startListening();
            return true;
        case LockOutcome::Unusable:
            return true;
        case LockOutcome::Held:
            break;
    }
    return false;
}

void InstanceChannel::handOver() {
    sendRequest();
    handOverTimer_.start();
}

void InstanceChannel::onHandOverTick() {
    const LockOutcome outcome = takeLock();
    if (outcome != LockOutcome::Held) {
        // Unusable: what is in the lock's way is nobody's; no copy to wait for, and this
        // one runs without the channel, as claim() lets it.
        handOverTimer_.stop();
        if (requester_) requester_->abort();
        if (outcome == LockOutcome::Taken) startListening();
        return;
    }
    if (ticksSinceDelivery_ >= 0 && ++ticksSinceDelivery_ >= RedeliverTicks) ticksSinceDelivery_ = -1;
    if (ticksSinceDelivery_ < 0) sendRequest();
}

void InstanceChannel::sendRequest() {
    if (!requester_) {
        requester_ = new RequestSender(closeRequest(), this);
        connect(requester_, &RequestSender::delivered, this, [this] { ticksSinceDelivery_ = 0; });
    }
    requester_->send(socketPath_);
}

void InstanceChannel::startListening() {
    server_ = new RequestListener(closeRequest(), ClientTimeoutMs, this);
    connect(server_, &RequestListener::requested, this, [this] {
        if (accepted_) return;
        accepted_ = true;
        emit closeRequested();
    });
#if !defined(Q_OS_WIN)
    folderWatch_ = new QFileSystemWatcher(this);
    connect(folderWatch_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!folderChanged_.isActive()) folderChanged_.start();
    });
#endif
    listenCheck_.start();
    listenUnlessListening();
}

void InstanceChannel::watchFolder() {
    // A folder removed is no longer watched; one made again in its place is watched anew.
    if (folderWatch_ == nullptr || !folderWatch_->directories().isEmpty() || !QFileInfo(folder_).isDir())
        return;
    folderWatch_->addPath(folder_);
}

void InstanceChannel::listenUnlessListening() {
    if (accepted_) {
        listenCheck_.stop();
        folderChanged_.stop();
        delete folderWatch_;
        folderWatch_ = nullptr;
        return;
    }
    watchFolder();
    if (server_->isListening() && listenedByThisProcess(socketPath_).value_or(true)) return;
    // A copy whose lock file is no longer the one it took (removed, or another put in its
    // place) leaves the socket alone: it may be the socket of a copy holding the lock now.
    if (!lockIdentity_ || identityOf(lock_.fileName()) != lockIdentity_) return;
    // We hold the lock, so a file at the socket's path is a gone copy's, our own stopped
    // one or something put there since; listening anew takes its place.
    if (server_->listen(socketPath_) && !announced_) {
        announced_ = true;
        emit becameRunningCopy();
    }
}

}  // namespace zelbrin::instance
