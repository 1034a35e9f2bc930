// SPDX-License-Identifier: GPL-3.0-or-later
// One copy at a time, per user. The running copy holds a lock file in a folder of the
// user's (the runtime folder in the app) and listens on a local socket beside it that
// only the same user may use; a newer copy that finds the lock held sends one close
// request there and goes on at once, taking the lock over when the earlier copy is gone.
// A lock or socket left by a crashed copy is recognised as stale and never blocks, and so
// is a lock that cannot be read when no live copy can be holding it. The running copy
// listens again when its socket file is removed or replaced: a watch on the folder tells
// of it at once, and a slow check catches what no watch tells.
// Nothing here shows anything: the window says "Closing Previous Instance".
#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "instance/lock_leftovers.h"

class QFileSystemWatcher;

namespace zelbrin::instance {

class RequestListener;
class RequestSender;

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // folder must exist and belong to the user; it holds "zelbrin.lock" and
    // "zelbrin.socket".
    explicit InstanceChannel(const QString& folder, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Takes the lock and starts listening; false when another living copy holds it.
    // A lock that cannot be made at all (folder missing or not writable), or a socket
    // path that no address can name (see local_socket.h), counts as free: the program
    // then runs without the channel rather than not at all.
    bool claim();

    // Asks the copy holding the lock to close, without waiting for it: the request is
    // retried until it is delivered, and once the lock comes free it is taken and this
    // copy listens in turn. If another newer copy takes the lock first, it is asked too.
    void handOver();

    bool listening() const;
    QString socketPath() const { return socketPath_; }

    // The one request a running copy accepts; anything else is dropped.
    static QByteArray closeRequest();

signals:
    // Raised once, for the first well-formed request from the same user.
    void closeRequested();
    // The lock is held and the socket listens (after claim() or a finished handover).
    void becameRunningCopy();

private:
    enum class LockOutcome { Taken, Held, Unusable };
    LockOutcome takeLock();
    void startListening();
    void listenUnlessListening();
    void watchFolder();
    void onHandOverTick();
    void sendRequest();

    QString folder_;
    QString socketPath_;
    QLockFile lock_;
    RequestListener* server_ = nullptr;
    RequestSender* requester_ = nullptr;
    QTimer handOverTimer_;
    QTimer listenCheck_;
    QFileSystemWatcher* folderWatch_ = nullptr;  // this object's child, while listening
    QTimer folderChanged_;
    std::optional<FileIdentity> lockIdentity_;
    bool accepted_ = false;
    bool announced_ = false;
    int ticksSinceDelivery_ = -1;
};

}  // namespace zelbrin::instance
