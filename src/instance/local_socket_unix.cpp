// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "instance/local_socket.h"

namespace zelbrin::instance {

namespace {

// The address of the socket at path. A path too long for sun_path (108 bytes on Linux:
// a runtime folder of some 90 characters is enough) is reached through its folder,
// opened here and named as /proc/self/fd/N/<file name>: the kernel resolves that to the
// same file, so the socket file is still the one at path, with its folder's permissions,
// and every copy finds it there. Where the system has no such names (no /proc, no
// O_PATH), such a path has no address, and errno says ENAMETOOLONG.
class Address {
public:
    explicit Address(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        if (fits(name)) {
            set(name);
            return;
        }
#if defined(O_PATH)
        const qsizetype slash = name.lastIndexOf('/');
        if (slash < 0) {
            errno = ENAMETOOLONG;
            return;
        }
        const QByteArray folder = slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
        folder_ = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_ < 0) return;
        const QByteArray viaFolder = "/proc/self/fd/" + QByteArray::number(folder_) + name.mid(slash);
        if (fits(viaFolder) && ::access("/proc/self/fd", X_OK) == 0) {
            set(viaFolder);
            return;
        }
#endif
        errno = ENAMETOOLONG;
    }
    ~Address() {
        if (folder_ >= 0) ::close(folder_);
    }
    Address(const Address&) = delete;
    Address& operator=(const Address&) = delete;

    // False when path has no address; errno then says why.
    bool valid() const {
        return valid_;
    }
    const sockaddr* get() const {
        return reinterpret_cast<const sockaddr*>(&address_);
    }
    socklen_t size() const {
        return sizeof address_;
    }

private:
    bool fits(const QByteArray& name) const {
        return name.size() < static_cast<qsizetype>(sizeof address_.sun_path);
    }
    void set(const QByteArray& name) {
        address_ = sockaddr_un{};
        address_.sun_family = AF_UNIX;
        std::memcpy(address_.sun_path, name.constData(), static_cast<size_t>(name.size()));
        valid_ = true;
    }

    sockaddr_un address_{};
    int folder_ = -1;  // held while the address names it
    bool valid_ = false;
};

int newSocket() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

}  // namespace

int connectToLocalSocket(const QString& path) {
    const Address address(path);
    if (!address.valid()) return -1;
    const int fd = newSocket();
    if (fd < 0) return -1;
    if (::connect(fd, address.get(), address.size()) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int listenOnLocalSocket(const QString& path, struct stat* bound) {
    const Address address(path);
    if (!address.valid()) return -1;
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = newSocket();
    if (fd < 0) return -1;
    // The file is the user's alone; a listener checks its peers' uid as well.
    if (::bind(fd, address.get(), address.size()) != 0 || ::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 ||
        ::lstat(name.constData(), bound) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool localSocketAddressable(const QString& path) {
    return Address(path).valid();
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

}  // namespace zelbrin::instance
