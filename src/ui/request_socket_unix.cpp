#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "ui/request_socket.h"

namespace zelbrin::ui {

namespace {

// Connections waiting to send their request at once; more are turned away until some go.
constexpr std::size_t MaxPeers = 32;
// After accepting failed for want of files, the listener tries again this much later.
constexpr int AcceptRetryMs = 100;

bool addressOf(const QString& path, sockaddr_un* address) {
    const QByteArray name = QFile::encodeName(path);
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (name.size() >= static_cast<qsizetype>(sizeof address->sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address->sun_path, name.constData(), static_cast<size_t>(name.size()));
    return true;
}

int newSocket() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

}  // namespace

int connectToLocalSocket(const QString& path) {
    sockaddr_un address;
    if (!addressOf(path, &address)) return -1;
    const int fd = newSocket();
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

LocalSocketPeer localSocketPeer(int fd) {
    LocalSocketPeer peer;
#if defined(SO_PEERCRED)
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0) {
        peer.uid = cred.uid;
        peer.pid = cred.pid;
    }
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(fd, &uid, &gid) == 0) peer.uid = uid;
#if defined(LOCAL_PEERPID)
    pid_t pid = 0;
    socklen_t length = sizeof pid;
    if (getsockopt(fd, SOL_LOCAL, LOCAL_PEERPID, &pid, &length) == 0) peer.pid = pid;
#endif
#endif
    return peer;
}

namespace {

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
    sockaddr_un address;
    if (!addressOf(path, &address)) return false;
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = newSocket();
    if (fd < 0) return false;
    // The socket file is the user's alone; peers are checked by their uid as well.
    struct stat bound {};
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 || ::lstat(name.constData(), &bound) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    impl_->fd = fd;
    impl_->path = name;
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

// On a Unix domain socket a connection is made, or refused, at once, and the few bytes of
// the request fit the socket's buffer: a sending ends within send().
struct RequestSender::Impl {
    QByteArray request;
};

RequestSender::RequestSender(QByteArray request, QObject* parent)
    : QObject(parent), impl_(std::make_unique<Impl>(Impl{std::move(request)})) {}

RequestSender::~RequestSender() = default;

void RequestSender::send(const QString& path) {
    const int fd = connectToLocalSocket(path);
    if (fd < 0) return;
    // MSG_NOSIGNAL: a listener that went meanwhile is no SIGPIPE for this process.
    const ssize_t written =
        ::send(fd, impl_->request.constData(), static_cast<size_t>(impl_->request.size()), MSG_NOSIGNAL);
    ::close(fd);
    if (written == impl_->request.size()) emit delivered();
}

void RequestSender::abort() {}

}  // namespace zelbrin::ui
