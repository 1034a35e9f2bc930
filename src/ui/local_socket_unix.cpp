/*
 * Turns a file path into a Unix domain socket address and opens sockets on it, one way to connect
 * and one way to listen. Both check the path's length first and then take a fresh non-blocking,
 * close-on-exec descriptor, which the caller must close. A separate query asks the kernel who is
 * at the other end.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "ui/local_socket.h"

namespace zelbrin::ui {

namespace {

bool addressOf(const QString& path, sockaddr_un* address) {
    const QByteArray name = QFile::encodeName(path);
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    // A name that exactly fills sun_path is refused too, so the zeroed structure keeps a
    // terminating zero: with 108 bytes, 107 is the longest.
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
        // close() may overwrite errno, and callers tell a refused connection from other failures
        // by it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int listenOnLocalSocket(const QString& path, struct stat* bound) {
    sockaddr_un address;
    // Checked before the unlink, so a path that is too long removes nothing.
    if (!addressOf(path, &address)) return -1;
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = newSocket();
    if (fd < 0) return -1;
    // The file is the user's alone; a listener checks its peers' uid as well.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 || ::lstat(name.constData(), bound) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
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
    // getpeereid() tells no process id, so pid stays -1 unless the query below succeeds.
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

}  // namespace zelbrin::ui
