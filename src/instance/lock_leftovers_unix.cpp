// SPDX-License-Identifier: GPL-3.0-or-later
// The channel's leftovers on POSIX systems: a lock file QLockFile keeps flock()ed, and a
// Unix-domain socket beside it.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <cerrno>
#include <ctime>

#include "instance/local_socket.h"
#include "instance/lock_leftovers.h"

namespace zelbrin::instance {

namespace {

// A copy creating its lock opens the file before it locks and fills it, so an empty lock
// file this young may be a live copy's on its way.
constexpr time_t EmptyLockGraceSeconds = 5;

// Nobody listens at the path: no file, not a socket, or a socket no process listens on.
bool nobodyThere(int error) {
    return error == ECONNREFUSED || error == ENOENT;
}

// Someone accepts connections on the socket: whoever holds the lock is alive. A full
// backlog or any other failure counts as someone, as the safe side; no copy can listen on
// a path too long for an address.
bool someoneListens(const QString& socketPath) {
    const int fd = connectToLocalSocket(socketPath);
    if (fd < 0) return !nobodyThere(errno) && errno != ENAMETOOLONG;
    ::close(fd);
    return true;
}

// Qt's lock content is "pid\napp\nhost\nmachine id\n...". True when it names a process
// that runs on this machine (by host name or machine id; no host at all counts as this
// one). Whoever runs that process, it is not taken for gone.
bool namesLiveProcessHere(const QByteArray& content) {
    const QList<QByteArray> lines = content.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok || pid <= 0 || pid != static_cast<pid_t>(pid)) return false;
    const QByteArray host = lines.value(2);
    const QByteArray machineId = lines.value(3);
    const bool thisHost = host.isEmpty() || host == QSysInfo::machineHostName().toUtf8() ||
                          (!machineId.isEmpty() && machineId == QSysInfo::machineUniqueId());
    if (!thisHost) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The lock file open on fd may be a live copy's: a live copy keeps its lock file locked
// with flock() (QLockFile does), a young empty one may be on its way, and one that names a
// process running here is left to QLockFile, which judged that process alive.
bool mayBeLiveLockFile(int fd) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return true;
    if (!S_ISREG(opened.st_mode)) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return true;
    ::flock(fd, LOCK_UN);
    if (opened.st_size == 0) {
        const time_t age = std::time(nullptr) - opened.st_mtime;
        return age < EmptyLockGraceSeconds && age > -EmptyLockGraceSeconds;
    }
    QByteArray content(1024, '\0');
    const ssize_t got = ::pread(fd, content.data(), static_cast<size_t>(content.size()), 0);
    if (got < 0) return true;
    content.truncate(got);
    return namesLiveProcessHere(content);
}

// What sits at path (lstat()ed as seen) may be a live copy's lock. Only this user's own
// leftovers are judged at all; and a live copy listens on its socket, so a lock file put
// in the place of a live copy's (not the one it locked) is kept while that copy answers.
bool mayBeLive(const QByteArray& path, const struct stat& seen, const QString& socketPath) {
    if (seen.st_uid != geteuid()) return true;
    if (!S_ISDIR(seen.st_mode)) {
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            const bool live = mayBeLiveLockFile(fd);
            ::close(fd);
            if (live) return true;
        }
        // A dangling symbolic link, or one that cannot be opened: no copy locks it.
    }
    return someoneListens(socketPath);
}

}  // namespace

// A lock QLockFile cannot take and never finds stale: empty, garbage, another host's,
// a directory, a dangling symbolic link. It is removed when no live copy can be holding
// it. Of a directory only an empty one is removed: the files in one are not the channel's
// to delete, and with it in the way the program runs without the channel, as it does when
// the lock cannot be made at all.
Leftover clearLeftover(const QString& lockPath, const QString& socketPath) {
    const QByteArray path = QFile::encodeName(lockPath);
    struct stat seen {};
    if (::lstat(path.constData(), &seen) != 0) return errno == ENOENT ? Leftover::Cleared : Leftover::Kept;
    if (mayBeLive(path, seen, socketPath)) return Leftover::Kept;
    // Two newer copies may judge one leftover at once: removal happens under the guard
    // QLockFile takes to remove a stale lock, and only of what was judged, judged again.
    QLockFile removal(lockPath + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0)) return Leftover::Kept;
    struct stat now {};
    if (::lstat(path.constData(), &now) != 0) return errno == ENOENT ? Leftover::Cleared : Leftover::Kept;
    if (now.st_dev != seen.st_dev || now.st_ino != seen.st_ino || mayBeLive(path, now, socketPath)) {
        return Leftover::Kept;
    }
    if (S_ISDIR(now.st_mode)) return ::rmdir(path.constData()) == 0 ? Leftover::Cleared : Leftover::Immovable;
    return ::unlink(path.constData()) == 0 ? Leftover::Cleared : Leftover::Kept;
}

// Whether the socket at path is this process's own listening one, by asking whoever
// listens there: the file's inode cannot tell, as a file put in its place may get the same
// number once it is unlinked. Nothing when that cannot be told now (a full backlog).
std::optional<bool> listenedByThisProcess(const QString& socketPath) {
    const int fd = connectToLocalSocket(socketPath);
    if (fd < 0) return nobodyThere(errno) ? std::optional<bool>(false) : std::nullopt;
    const long long pid = localSocketPeer(fd).pid;
    ::close(fd);
    if (pid < 0) return std::nullopt;
    return pid == static_cast<long long>(::getpid());
}

// QLockFile keeps its lock file open, so no other file can get its inode number while
// this copy runs.
std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat seen {};
    if (::lstat(QFile::encodeName(path).constData(), &seen) != 0) return std::nullopt;
    return FileIdentity{static_cast<quint64>(seen.st_dev), static_cast<quint64>(seen.st_ino)};
}

}  // namespace zelbrin::instance
