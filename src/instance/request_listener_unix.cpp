// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "instance/local_socket.h"
#include "instance/request_listener.h"

namespace zelbrin::instance {

namespace {

// Connections waiting to send their request at once; more are turned away until some go.
constexpr std::size_t MaxPeers = 32;
// After accepting failed for want of files, the listener tries again this much later.
constexpr int AcceptRetryMs = 100;

// One connected peer, with what it has sent so far. Its notifier and timer belong to the
// listener and go with deleteLater: either may be the one whose signal drops the peer.
struct Peer {
    QByteArray received;
    QSocketNotifier* readable = nullptr;
    QTimer* timeout = nullptr;
};

}  // namespace

struct RequestListener::Impl {
    Impl(RequestListener* owner, QByteArray request, int clientTimeoutMs)
        : owner(owner), request(std::move(request)), clientTimeoutMs(clientTimeoutMs) {}

    RequestListener* owner;
    QByteArray request;
    int clientTimeoutMs;
    int fd = -1;
    QByteArray path;
    struct stat bound {};  // the socket file this listener made
    QSocketNotifier* acceptable = nullptr;
    QTimer acceptRetry;
    std::map<int, Peer> peers;

    void drop(int peerFd) {
        const auto found = peers.find(peerFd);
        if (found == peers.end()) return;
        found->second.readable->setEnabled(false);
        found->second.readable->deleteLater();
        found->second.timeout->stop();
        found->second.timeout->deleteLater();
        ::close(peerFd);
        peers.erase(found);
    }

    void stop() {
        while (!peers.empty()) drop(peers.begin()->first);
        acceptRetry.stop();
        if (fd < 0) return;
        acceptable->setEnabled(false);
        acceptable->deleteLater();
        acceptable = nullptr;
        ::close(fd);
        fd = -1;
        // Only the socket file this listener made goes, not one put in its place since.
        struct stat now {};
        if (::lstat(path.constData(), &now) == 0 && now.st_dev == bound.st_dev && now.st_ino == bound.st_ino)
            ::unlink(path.constData());
    }

    void acceptAll() {
        while (fd >= 0) {
            const int peerFd = ::accept(fd, nullptr, nullptr);
            if (peerFd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                // Out of files (a flood of peers): the notifier would fire at once again.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    acceptable->setEnabled(false);
                    acceptRetry.start();
                }
                return;
            }
            ::fcntl(peerFd, F_SETFD, FD_CLOEXEC);
            ::fcntl(peerFd, F_SETFL, ::fcntl(peerFd, F_GETFL) | O_NONBLOCK);
            if (peers.size() >= MaxPeers ||
                localSocketPeer(peerFd).uid != static_cast<long long>(::geteuid())) {
                ::close(peerFd);
                continue;
            }
            Peer& peer = peers[peerFd];
            peer.readable = new QSocketNotifier(peerFd, QSocketNotifier::Read, owner);
            QObject::connect(peer.readable, &QSocketNotifier::activated, owner,
                             [this, peerFd] { readFrom(peerFd); });
            peer.timeout = new QTimer(owner);
            peer.timeout->setSingleShot(true);
            QObject::connect(peer.timeout, &QTimer::timeout, owner, [this, peerFd] { drop(peerFd); });
            peer.timeout->start(clientTimeoutMs);
        }
    }

    void readFrom(int peerFd) {
        const auto found = peers.find(peerFd);
        if (found == peers.end()) return;
        Peer& peer = found->second;
        char bytes[64];
        const qsizetype wanted =
            std::min<qsizetype>(request.size() - peer.received.size(), static_cast<qsizetype>(sizeof bytes));
        const ssize_t got = ::read(peerFd, bytes, static_cast<size_t>(wanted));
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (got <= 0) return drop(peerFd);  // gone, or failed
        peer.received.append(bytes, got);
        if (!request.startsWith(peer.received)) return drop(peerFd);
        if (peer.received.size() < request.size()) return;
        stop();
        emit owner->requested();
    }
};

RequestListener::RequestListener(QByteArray request, int clientTimeoutMs, QObject* parent)
    : QObject(parent), impl_(std::make_unique<Impl>(this, std::move(request), clientTimeoutMs)) {
    impl_->acceptRetry.setSingleShot(true);
    impl_->acceptRetry.setInterval(AcceptRetryMs);
    connect(&impl_->acceptRetry, &QTimer::timeout, this, [this] {
        if (impl_->acceptable == nullptr) return;
        impl_->acceptable->setEnabled(true);
        impl_->acceptAll();
    });
}

RequestListener::~RequestListener() {
    impl_->stop();
}

bool RequestListener::listen(const QString& path) {
    close();
    struct stat bound {};
    const int fd = listenOnLocalSocket(path, &bound);
    if (fd < 0) return false;
    impl_->fd = fd;
    impl_->path = QFile::encodeName(path);
    impl_->bound = bound;
    impl_->acceptable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(impl_->acceptable, &QSocketNotifier::activated, this, [this] { impl_->acceptAll(); });
    return true;
}

bool RequestListener::isListening() const {
    return impl_->fd >= 0;
}

void RequestListener::close() {
    impl_->stop();
}

}  // namespace zelbrin::instance
