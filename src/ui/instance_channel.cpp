#include "ui/instance_channel.h"

#include <QtGlobal>

#if !defined(Q_OS_WIN)
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace zelbrin::ui {

namespace {

constexpr int HandOverTickMs = 100;
// A delivered request is sent again after this many ticks if the lock is still held:
// a copy that took the lock in between has to be asked too.
constexpr int RedeliverTicks = 10;
// A client that has not sent a well-formed request by then is dropped.
constexpr int ClientTimeoutMs = 2000;
// How often the running copy makes sure it still listens. Qt's server stops for good when
// accepting a connection fails (out of file descriptors while a flood of clients waits
// out its timeout, say), and a copy that no longer listens could never be asked to close.
constexpr int ListenCheckMs = 1000;

#if defined(Q_OS_WIN)
// Qt's local sockets are named pipes on Windows, and UserAccessOption gives the pipe an
// access list of the user alone: the system itself turns other users away.
bool peerIsThisUser(qintptr) {
    return true;
}
#else
// The uid of the process at the other end of a connected local socket, -1 if unknown.
long long peerUid(qintptr fd) {
#if defined(SO_PEERCRED)
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return -1;
    return cred.uid;
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(static_cast<int>(fd), &uid, &gid) != 0) return -1;
    return uid;
#endif
}

bool peerIsThisUser(qintptr fd) {
    return peerUid(fd) == static_cast<long long>(geteuid());
}
#endif

}  // namespace

InstanceChannel::InstanceChannel(const QString& folder, QObject* parent)
    : QObject(parent),
      socketPath_(QDir(folder).filePath(QStringLiteral("zelbrin.socket"))),
      lock_(QDir(folder).filePath(QStringLiteral("zelbrin.lock"))) {
    // Only a lock whose process is gone is stale; a long-running copy's lock never ages.
    lock_.setStaleLockTime(0);
    handOverTimer_.setInterval(HandOverTickMs);
    connect(&handOverTimer_, &QTimer::timeout, this, &InstanceChannel::onHandOverTick);
    listenCheck_.setInterval(ListenCheckMs);
    connect(&listenCheck_, &QTimer::timeout, this, &InstanceChannel::listenUnlessListening);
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

bool InstanceChannel::claim() {
    if (lock_.tryLock(0)) {
        startListening();
        return true;
    }
    return lock_.error() != QLockFile::LockFailedError;
}

void InstanceChannel::handOver() {
    sendRequest();
    handOverTimer_.start();
}

void InstanceChannel::onHandOverTick() {
    if (lock_.tryLock(0)) {
        handOverTimer_.stop();
        if (requester_) requester_->abort();
        startListening();
        return;
    }
    if (ticksSinceDelivery_ >= 0 && ++ticksSinceDelivery_ >= RedeliverTicks) ticksSinceDelivery_ = -1;
    if (ticksSinceDelivery_ < 0) sendRequest();
}

void InstanceChannel::sendRequest() {
    if (!requester_) {
        requester_ = new QLocalSocket(this);
        connect(requester_, &QLocalSocket::connected, this, [this] { requester_->write(closeRequest()); });
        connect(requester_, &QLocalSocket::bytesWritten, this, [this] {
            if (requester_->bytesToWrite() == 0) {
                ticksSinceDelivery_ = 0;
                requester_->disconnectFromServer();
            }
        });
    }
    if (requester_->state() != QLocalSocket::UnconnectedState) return;
    requester_->connectToServer(socketPath_);
}

void InstanceChannel::startListening() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::onNewConnection);
    listenCheck_.start();
    listenUnlessListening();
}

void InstanceChannel::listenUnlessListening() {
    if (accepted_) {
        listenCheck_.stop();
        return;
    }
    if (server_->isListening()) return;
    // We hold the lock, so a socket file left here is a gone copy's or our own stopped one.
    QLocalServer::removeServer(socketPath_);
    if (server_->listen(socketPath_) && !announced_) {
        announced_ = true;
        emit becameRunningCopy();
    }
}

void InstanceChannel::onNewConnection() {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        if (accepted_ || !peerIsThisUser(client->socketDescriptor())) {
            client->abort();
            continue;
        }
        QTimer::singleShot(ClientTimeoutMs, client, [client] { client->abort(); });
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            const QByteArray expected = closeRequest();
            QByteArray received = client->property("received").toByteArray();
            received += client->read(expected.size() - received.size());
            client->setProperty("received", received);
            if (!expected.startsWith(received)) {
                client->abort();
                return;
            }
            if (received.size() < expected.size()) return;
            client->abort();
            if (accepted_) return;
            accepted_ = true;
            server_->close();
            emit closeRequested();
        });
    }
}

}  // namespace zelbrin::ui
