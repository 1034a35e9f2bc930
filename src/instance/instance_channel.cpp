#include "instance/instance_channel.h"

#include <QtGlobal>

#if !defined(Q_OS_WIN)
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#endif

#include <QDir>
#include <QFile>
#include <QSysInfo>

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
// How often the running copy makes sure it still listens. Qt's server stops for good when
// accepting a connection fails (out of file descriptors while a flood of clients waits
// out its timeout, say) or when its socket file is removed or replaced, and a copy that no
// longer listens could never be asked to close.
constexpr int ListenCheckMs = 1000;

// What became of a lock that QLockFile could not take.
enum class Leftover {
    Cleared,    // gone, or removed as nobody's: try again
    Kept,       // may be a live copy's lock
    Immovable,  // nobody's, but it cannot be removed (a directory with files in it)
};

#if defined(Q_OS_WIN)
// A live copy holds its lock file open without sharing it for deletion (QLockFile does):
// whatever can be removed is nobody's lock. Of a directory only an empty one goes.
Leftover clearLeftover(const QString& lockPath, const QString&) {
    if (QDir(lockPath).exists()) return QDir().rmdir(lockPath) ? Leftover::Cleared : Leftover::Immovable;
    return QFile::remove(lockPath) || !QFile::exists(lockPath) ? Leftover::Cleared : Leftover::Kept;
}

// A named pipe is not a file anyone can remove or replace.
std::optional<bool> listenedByThisProcess(const QString&) {
    return true;
}
#else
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
#endif

}  // namespace

std::optional<InstanceChannel::FileIdentity> InstanceChannel::identityOf(const QString& path) {
#if defined(Q_OS_WIN)
    // A lock file cannot be removed or replaced while its copy holds it open.
    Q_UNUSED(path);
    return FileIdentity{};
#else
    // QLockFile keeps its lock file open, so no other file can get its inode number while
    // this copy runs.
    struct stat seen {};
    if (::lstat(QFile::encodeName(path).constData(), &seen) != 0) return std::nullopt;
    return FileIdentity{static_cast<quint64>(seen.st_dev), static_cast<quint64>(seen.st_ino)};
#endif
}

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
    listenCheck_.start();
    listenUnlessListening();
}

void InstanceChannel::listenUnlessListening() {
    if (accepted_) {
        listenCheck_.stop();
        return;
    }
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
