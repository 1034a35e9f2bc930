// SPDX-License-Identifier: GPL-3.0-or-later
// Two and more real processes sharing one instance folder: a newer copy makes the
// earlier one run its exit; stale and unreadable locks, a socket removed or replaced under
// a running copy, bad requests, clients that connect and stall, and other users' requests
// do not get in the way; twenty copies started at once end with one. Every wait is for
// something a copy prints or its socket does, and a failed wait says what it waited for
// and what the copy had printed.
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString PeerProgram = QStringLiteral(ZELBRIN_HANDOVER_PEER);
#ifdef ZELBRIN_PROGRAM
const QString RealProgram = QStringLiteral(ZELBRIN_PROGRAM);
#else
const QString RealProgram;
#endif
// Generous, for a loaded two-core machine: every wait ends as soon as its condition holds.
constexpr int Timeout = 30000;
// The running copy drops a client that has not sent a whole request by then.
constexpr int ClientTimeoutMs = 2000;
const QString Box = QStringLiteral("box: Closing Previous Instance");

// Run in a peer's process before its program starts (POSIX only).
using ChildSetup = std::function<void()>;

#if defined(Q_OS_WIN)
// Windows starts a process with nothing of the parent's run in it first.
void setChildSetup(QProcess&, const ChildSetup&) {}
#define SKIP_ON_WINDOWS(reason) QSKIP(reason)
#else
void setChildSetup(QProcess& process, const ChildSetup& setup) {
    if (setup) process.setChildProcessModifier(setup);
}
#define SKIP_ON_WINDOWS(reason) \
    do {                        \
    } while (false)
#endif

// One peer process, its stdout read line by line.
class Peer {
public:
    explicit Peer(const QStringList& args, const ChildSetup& childSetup = {},
                  const QString& program = PeerProgram)
        : args_(args) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The program's own folder: a copy run as another user may not enter this one's.
        process_.setWorkingDirectory(QFileInfo(program).absolutePath());
        setChildSetup(process_, childSetup);
        process_.start(program, args);
        pid_ = process_.processId();
    }
    ~Peer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(Timeout);
        }
    }
    // Waits for a line equal to line after the one the last successful wait found.
    bool waitForLine(const QString& line, int timeout = Timeout) {
        QElapsedTimer clock;
        clock.start();
        QDeadlineTimer deadline(timeout);
        while (true) {
            readLines();
            for (qsizetype i = passed_; i < lines_.size(); ++i) {
                if (lines_[i] == line) {
                    passed_ = i + 1;
                    return true;
                }
            }
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) break;
            process_.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        }
        waited_ = clock.elapsed();
        return false;
    }
    // What the last failed wait for line saw.
    QString missed(const QString& line) {
        return QStringLiteral("no line \"%1\" after %2 ms: %3").arg(line).arg(waited_).arg(describe());
    }
    QString describe() {
        readLines();
        QString state = QStringLiteral("running");
        if (process_.state() == QProcess::NotRunning) {
            state = process_.exitStatus() == QProcess::CrashExit
                        ? QStringLiteral("crashed or was killed")
                        : QStringLiteral("ended with status %1").arg(process_.exitCode());
        }
        return QStringLiteral("copy %1 (%2) %3, printed: %4")
            .arg(pid_)
            .arg(args_.join(' '), state, lines_.isEmpty() ? QStringLiteral("nothing") : lines_.join(" | "));
    }
    bool finishes(int timeout = Timeout) {
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeout);
    }
    // True when line was printed already or comes within timeout.
    bool saw(const QString& line, int timeout = Timeout) {
        return lines().contains(line) || waitForLine(line, timeout);
    }
    // The copy's event loop answers a ping.
    bool answersPing(int timeout = Timeout) {
        process_.write("ping\n");
        return waitForLine("pong", timeout);
    }
    bool endedCleanly() {
        return finishes() && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    bool running() const { return process_.state() == QProcess::Running; }
    // Not even starting any more (a copy just started is not running yet).
    bool ended() const { return process_.state() == QProcess::NotRunning; }
    void killHard() {
        process_.kill();
        process_.waitForFinished(Timeout);
    }
    QStringList lines() {
        readLines();
        return lines_;
    }
    qint64 pid() const { return pid_; }

private:
    void readLines() {
        while (process_.canReadLine()) lines_ << QString::fromUtf8(process_.readLine()).trimmed();
    }

    QStringList args_;
    QProcess process_;
    qint64 pid_ = 0;
    QStringList lines_;
    qsizetype passed_ = 0;
    qint64 waited_ = 0;
};

#define VERIFY_LINE(peer, line) QVERIFY2((peer).waitForLine(line), qPrintable((peer).missed(line)))
#define VERIFY_PONG(peer) QVERIFY2((peer).answersPing(), qPrintable((peer).missed("pong")))
#define VERIFY_ENDS_CLEANLY(peer) \
    QVERIFY2((peer).endedCleanly(), qPrintable("not ended with status 0: " + (peer).describe()))
#define VERIFY_NO_BOX(peer) \
    QVERIFY2(!(peer).lines().contains(Box), qPrintable("a false box: " + (peer).describe()))

QString socketIn(const QString& folder) {
    return folder + QStringLiteral("/zelbrin.socket");
}
QString lockIn(const QString& folder) {
    return folder + QStringLiteral("/zelbrin.lock");
}

// Runs the event loop until condition holds; false if it still does not after timeout.
bool eventually(const std::function<bool()>& condition, int timeout = Timeout) {
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

// Someone accepts a connection on the socket at path now (a probe, closed at once).
bool acceptsConnections(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool connected = probe.waitForConnected(Timeout);
    probe.abort();
    return connected;
}

// The pid in the lock at path, 0 if none can be read.
qint64 lockHolder(const QString& path) {
    QLockFile probe(path);
    qint64 pid = 0;
    QString host;
    QString application;
    return probe.getLockInfo(&pid, &host, &application) ? pid : 0;
}

// Lock content as QLockFile writes it: pid, program, host name, machine id.
QByteArray lockContent(qint64 pid, const QByteArray& program, const QByteArray& host,
                       const QByteArray& machine) {
    return QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' + machine + '\n';
}
const QByteArray OtherMachine = QByteArrayLiteral("0123456789abcdef0123456789abcdef");

// What a lock in the lock file's place may be when QLockFile cannot read it as a lock of
// this machine.
enum class Leftover { Empty, Garbage, OtherHost, EmptyDirectory, DanglingLink };

QString write(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return file.errorString();
    if (file.write(content) != content.size()) return file.errorString();
    return {};
}

// Puts a leftover of that kind at path; an error text, empty on success.
QString plant(Leftover kind, const QString& path) {
    switch (kind) {
        case Leftover::Empty:
            return write(path, {});
        case Leftover::Garbage:
            return write(path, QByteArray("\xff\xfe not a lock \x01\n\n", 17));
        case Leftover::OtherHost:
            // A pid that lives here, though the lock says it is another machine's.
            return write(path, lockContent(QCoreApplication::applicationPid(), "handover_peer",
                                           "elsewhere.example", OtherMachine));
        case Leftover::EmptyDirectory:
            return QDir().mkdir(path) ? QString() : QStringLiteral("cannot make the directory");
        case Leftover::DanglingLink:
            return QFile::link(path + QStringLiteral(".gone"), path) ? QString()
                                                                     : QStringLiteral("cannot make the link");
    }
    return QStringLiteral("no such leftover");
}

// What differs between the platforms, kept here.
#if defined(Q_OS_WIN)
// The program keeps its channel in the user's profile folder, which no variable moves.
QString programFolder(QProcessEnvironment&, const QString&) {
    return QDir::homePath();
}

// The channel is a named pipe, which ends with the process that made it: a killed copy
// leaves only its lock file.
QStringList leftByAKilledCopy() {
    return {QStringLiteral("zelbrin.lock")};
}

// No file stands for a named pipe: the cases that want one are skipped.
bool makeDeadSocket(const QString&) {
    return false;
}

// path itself last changed an hour ago: left by an earlier session. Backup semantics open
// a folder too.
bool ageByAnHour(const QString& path) {
    const HANDLE file =
        CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                    FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= 3600ULL * 10'000'000ULL;  // in 100 ns
    const FILETIME then{time.LowPart, time.HighPart};
    const bool set = SetFileTime(file, nullptr, &then, &then);
    CloseHandle(file);
    return set;
}

// A copy on its way to its lock holds the file open already: a lock file nobody holds is
// taken over at once, however young.
constexpr bool YoungEmptyLockWaits = false;

// Writes leftover into the running copy's lock at path (inPlace) or puts it in the lock's
// place: an error text, empty when done.
QString tamperWithLock(const QString& path, Leftover leftover, bool inPlace) {
    if (!inPlace && !QFile::remove(path)) return QStringLiteral("cannot remove the lock file");
    return plant(leftover, path);
}
// Windows lets nobody write into or remove a lock file that its copy holds open.
constexpr bool RunningCopysLockCanBeChanged = false;

// A live process's lock is a lock file it holds open: this process holds one naming
// itself, as a copy does, until end().
class LiveLock {
public:
    QString take(const QString& path) {
        file_.setFileName(path);
        if (!file_.open(QIODevice::WriteOnly)) return file_.errorString();
        const QByteArray content =
            lockContent(pid(), QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8(),
                        QSysInfo::machineHostName().toUtf8(), QSysInfo::machineUniqueId());
        if (file_.write(content) != content.size() || !file_.flush()) return file_.errorString();
        return {};
    }
    qint64 pid() const { return QCoreApplication::applicationPid(); }
    bool end() {
        file_.close();
        return true;
    }

private:
    QFile file_;
};

// A process has no file limit on Windows: the flood is only large.
ChildSetup fewFiles() {
    return {};
}
#else
// The program's channel lives in the runtime folder.
QString programFolder(QProcessEnvironment& environment, const QString& folder) {
    environment.insert("XDG_RUNTIME_DIR", folder);
    return folder;
}

QStringList leftByAKilledCopy() {
    return {QStringLiteral("zelbrin.lock"), QStringLiteral("zelbrin.socket")};
}

bool isSocket(const QString& path) {
    struct stat seen {};
    return ::lstat(QFile::encodeName(path).constData(), &seen) == 0 && S_ISSOCK(seen.st_mode);
}

// A socket file at path that nobody listens on, as a killed copy leaves one.
bool makeDeadSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// path itself (not a link's target) last changed an hour ago: left by an earlier session.
bool ageByAnHour(const QString& path) {
    timespec times[2]{};
    times[0].tv_sec = std::time(nullptr) - 3600;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<ino_t> inodeOf(const QString& path) {
    struct stat seen {};
    if (::lstat(QFile::encodeName(path).constData(), &seen) != 0) return std::nullopt;
    return seen.st_ino;
}

constexpr bool YoungEmptyLockWaits = true;

QString tamperWithLock(const QString& path, Leftover leftover, bool inPlace) {
    const std::optional<ino_t> inode = inodeOf(path);
    if (!inode) return QStringLiteral("no lock file");
    if (!inPlace && !QFile::remove(path)) return QStringLiteral("cannot remove the lock file");
    const QString planted = plant(leftover, path);
    if (!planted.isEmpty()) return planted;
    // Written into: still the file the running copy locked.
    if ((inodeOf(path) == inode) != inPlace)
        return inPlace ? QStringLiteral("a new file") : QStringLiteral("the same file");
    return {};
}
constexpr bool RunningCopysLockCanBeChanged = true;

// A lock of this machine's naming a live process that is no copy and holds nothing: a
// sleep, whose end makes the lock stale.
class LiveLock {
public:
    ~LiveLock() {
        if (sleeper_.state() != QProcess::NotRunning) end();
    }
    QString take(const QString& path) {
        sleeper_.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        if (!sleeper_.waitForStarted(Timeout)) return QStringLiteral("sleep did not start");
        // QLockFile checks the name too: the one the system has for the process.
        const QString name =
            QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid())).symLinkTarget()).fileName();
        if (name.isEmpty()) return QStringLiteral("no name for the sleep");
        return write(path, lockContent(pid(), name.toUtf8(), QSysInfo::machineHostName().toUtf8(),
                                       QSysInfo::machineUniqueId()));
    }
    qint64 pid() const { return sleeper_.processId(); }
    bool end() {
        sleeper_.kill();
        return sleeper_.waitForFinished(Timeout);
    }

private:
    QProcess sleeper_;
};

ChildSetup fewFiles() {
    return [] {
        const rlimit limit{64, 64};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
    };
}

// The first folder on the way to path that other users may not enter; empty if none.
QString closedToOthers(const QString& path) {
    for (QString folder = QFileInfo(path).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
        struct stat seen {};
        if (::stat(QFile::encodeName(folder).constData(), &seen) != 0 || !(seen.st_mode & S_IXOTH))
            return folder;
        if (QDir(folder).isRoot()) return {};
    }
}

#endif

QString send(const QString& folder, const QString& text, const ChildSetup& childSetup = {},
             const QString& program = PeerProgram) {
    Peer client({QStringLiteral("--send"), folder, text}, childSetup, program);
    if (!client.finishes()) return QStringLiteral("hung");
    return client.lines().value(0);
}

// A client of the running copy's socket inside this process, connected on return.
std::unique_ptr<QLocalSocket> connectedClient(const QString& folder, const QByteArray& firstBytes = {}) {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(socketIn(folder));
    if (!socket->waitForConnected(Timeout)) return nullptr;
    if (!firstBytes.isEmpty()) {
        socket->write(firstBytes);
        socket->flush();
    }
    return socket;
}

}  // namespace

Q_DECLARE_METATYPE(Leftover)

class HandoverTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString folder() const { return dir->path(); }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void cleanup() { dir.reset(); }

    void secondCopyMakesTheFirstExit() {
        Peer first({folder()});
        VERIFY_LINE(first, "listening");
        VERIFY_NO_BOX(first);

        Peer second({folder()});
        VERIFY_LINE(second, Box);
        VERIFY_LINE(second, "started");
        VERIFY_LINE(first, "exit closed=1");
        VERIFY_ENDS_CLEANLY(first);
        // The newer copy takes the channel over, so a third copy closes it in turn.
        VERIFY_LINE(second, "listening");
        Peer third({folder()});
        VERIFY_LINE(third, "listening");
        VERIFY_LINE(second, "exit closed=1");
    }

    // The program itself as the running copy, its channel in its own folder: a newer
    // copy's request closes it whatever its start-up shows (on a machine without audio,
    // the synthesizer's error box, whose own event loop takes the request), and it ends
    // with status 0 without hanging in its exit. The newer copy then runs on.
    void theProgramItselfIsClosedByANewerCopy() {
        if (RealProgram.isEmpty()) QSKIP("the program is not built here");
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString channel = programFolder(environment, folder());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(RealProgram, {});
        const bool listens = eventually(
            [&] { return program.state() != QProcess::NotRunning && acceptsConnections(socketIn(channel)); });
        QVERIFY2(listens,
                 qPrintable(QStringLiteral("the program never listened on %1 (it is %2; lock holder %3)")
                                .arg(socketIn(channel),
                                     program.state() == QProcess::NotRunning ? "ended" : "running")
                                .arg(lockHolder(lockIn(channel)))));
        QCOMPARE(lockHolder(lockIn(channel)), program.processId());

        Peer newer({channel});
        VERIFY_LINE(newer, Box);
        const bool ended = program.waitForFinished(Timeout);
        if (!ended) {
            program.kill();
            program.waitForFinished(Timeout);
        }
        QVERIFY2(ended, "the program did not end on the request");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        VERIFY_LINE(newer, "listening");
        VERIFY_PONG(newer);
    }

    // Fault guarded: a runtime folder whose socket path is too long for a socket's address
    // (sun_path, 108 bytes with its terminating zero): the running copy could not listen
    // there, so a newer copy showed "Closing Previous Instance" and both ran on. The
    // lengths are the socket path's, around that limit and far past it. The program
    // itself, its runtime folder given by XDG_RUNTIME_DIR, is the running copy: a newer
    // copy shows the box once and the program really ends; then, with that copy killed,
    // the next one finds no copy running and shows no box.
    void aRuntimeFolderOfAnyLengthHandsOver_data() {
        QTest::addColumn<int>("socketPathLength");
        for (const int length : {100, 107, 108, 109, 200, 1000}) QTest::addRow("%d bytes", length) << length;
    }
    void aRuntimeFolderOfAnyLengthHandsOver() {
#if defined(Q_OS_WIN)
        QSKIP("a named pipe's name has no such limit");
#else
        QFETCH(int, socketPathLength);
        if (RealProgram.isEmpty()) QSKIP("the program is not built here");
        // Folders of at most 200 characters each (a name's limit is 255), the user's alone,
        // as a runtime folder must be.
        QString channel = folder();
        const int wanted = socketPathLength - static_cast<int>(QStringLiteral("/zelbrin.socket").size());
        QVERIFY2(channel.size() + 2 <= wanted, qPrintable(channel));
        while (channel.size() < wanted) {
            const int part = std::min(200, static_cast<int>(wanted - channel.size() - 1));
            channel += QLatin1Char('/') + QString(part, QLatin1Char('x'));
        }
        QVERIFY(QDir().mkpath(channel));
        QVERIFY(QFile::setPermissions(channel, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(QFile::encodeName(socketIn(channel)).size(), socketPathLength);

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", channel);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(RealProgram, {});
        // The newer copy asks again until its request is taken: the program's lock is enough.
        QVERIFY2(eventually([&] {
                     return program.state() == QProcess::NotRunning ||
                            lockHolder(lockIn(channel)) == program.processId();
                 }),
                 "the program took no lock in its runtime folder");
        QVERIFY2(program.state() != QProcess::NotRunning, "the program ended by itself");

        Peer newer({channel});
        VERIFY_LINE(newer, Box);
        const bool ended = program.waitForFinished(Timeout);
        if (!ended) {
            program.kill();
            program.waitForFinished(Timeout);
        }
        QVERIFY2(ended,
                 qPrintable("the box said so, but the running copy did not close: " + newer.describe()));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        VERIFY_LINE(newer, "listening");
        QCOMPARE(newer.lines().count(Box), 1);

        newer.killHard();
        Peer next({channel});
        VERIFY_LINE(next, "listening");
        VERIFY_NO_BOX(next);
        // And it closes in turn, when a copy runs.
        Peer last({channel});
        VERIFY_LINE(last, Box);
        VERIFY_LINE(next, "exit closed=1");
        VERIFY_ENDS_CLEANLY(next);
        VERIFY_LINE(last, "listening");
#endif
    }

    void staleLockAndSocketOfAKilledCopyDoNotBlock() {
        {
            Peer first({folder()});
            VERIFY_LINE(first, "listening");
            first.killHard();
        }
        for (const QString& file : leftByAKilledCopy())
            QVERIFY2(QFile::exists(folder() + "/" + file), qPrintable(file));
        Peer second({folder()});
        VERIFY_LINE(second, "listening");
        VERIFY_NO_BOX(second);
    }

    // Whatever sits in the lock file's place when no live copy can be holding it is taken
    // over at start, without the box. A young empty file may be a copy's lock on its way,
    // so it is taken over only once it has stayed empty a while: the box shows first.
    void leftoverLockOfNoLiveCopyIsTakenOver_data() {
        QTest::addColumn<Leftover>("leftover");
        QTest::addColumn<bool>("aged");
        QTest::addColumn<bool>("deadSocket");
        QTest::addColumn<bool>("boxFirst");
        QTest::newRow("empty") << Leftover::Empty << true << false << false;
        QTest::newRow("empty, just made") << Leftover::Empty << false << false << YoungEmptyLockWaits;
        QTest::newRow("garbage") << Leftover::Garbage << false << false << false;
        QTest::newRow("garbage, a dead socket beside it") << Leftover::Garbage << false << true << false;
        QTest::newRow("another host's") << Leftover::OtherHost << false << false << false;
        QTest::newRow("another host's, a dead socket beside it")
            << Leftover::OtherHost << false << true << false;
        QTest::newRow("empty directory") << Leftover::EmptyDirectory << true << false << false;
        QTest::newRow("dangling symbolic link") << Leftover::DanglingLink << true << false << false;
    }
    void leftoverLockOfNoLiveCopyIsTakenOver() {
        QFETCH(Leftover, leftover);
        QFETCH(bool, aged);
        QFETCH(bool, deadSocket);
        QFETCH(bool, boxFirst);
        if (deadSocket) SKIP_ON_WINDOWS("a named pipe leaves no file behind");
        if (leftover == Leftover::DanglingLink) SKIP_ON_WINDOWS("a symbolic link takes a privilege there");
        QCOMPARE(plant(leftover, lockIn(folder())), QString());
        if (aged) QVERIFY(ageByAnHour(lockIn(folder())));
        if (deadSocket) QVERIFY(makeDeadSocket(socketIn(folder())));
        QVERIFY2(QSysInfo::machineUniqueId() != OtherMachine, "this machine has the other host's id");

        Peer copy({folder()});
        VERIFY_LINE(copy, "started");
        if (boxFirst) {
            QVERIFY2(copy.lines().contains(Box),
                     qPrintable("a young empty lock taken at once: " + copy.describe()));
        } else {
            VERIFY_NO_BOX(copy);
        }
        VERIFY_LINE(copy, "listening");
        QCOMPARE(lockHolder(lockIn(folder())), copy.pid());
        QVERIFY(acceptsConnections(socketIn(folder())));
        QCOMPARE(send(folder(), "zelbrin close 1\\n"), QStringLiteral("sent"));
        VERIFY_LINE(copy, "exit closed=1");
    }

    // A directory with files in the lock's place is nobody's lock, but its files are not
    // the channel's to delete: the copy runs without the channel, without the box.
    void directoryWithFilesInTheLocksPlaceIsLeftAlone() {
        const QString kept = lockIn(folder()) + QStringLiteral("/kept");
        QVERIFY(QDir().mkdir(lockIn(folder())));
        QCOMPARE(write(kept, "mine"), QString());
        Peer copy({folder()});
        VERIFY_LINE(copy, "started");
        VERIFY_NO_BOX(copy);
        VERIFY_PONG(copy);
        QVERIFY(QFile::exists(kept));
        QVERIFY(!acceptsConnections(socketIn(folder())));
    }

    // A running copy's lock is never taken over, whatever is written into it or put in
    // its place, even while its socket is gone: the newer copy shows the box and asks,
    // and takes the channel only after the running copy has run its exit. (Where the
    // system refuses the change, it is asked for all the same.)
    void lockOfARunningCopyIsNeverTakenOver_data() {
        QTest::addColumn<Leftover>("leftover");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<bool>("removeSocket");
        QTest::newRow("emptied") << Leftover::Empty << true << false;
        QTest::newRow("garbage written into it") << Leftover::Garbage << true << false;
        QTest::newRow("another host written into it") << Leftover::OtherHost << true << false;
        QTest::newRow("garbage written into it, socket removed") << Leftover::Garbage << true << true;
        QTest::newRow("another host written into it, socket removed") << Leftover::OtherHost << true << true;
        QTest::newRow("replaced by garbage") << Leftover::Garbage << false << false;
        QTest::newRow("replaced by an empty directory") << Leftover::EmptyDirectory << false << false;
        QTest::newRow("replaced by a dangling link") << Leftover::DanglingLink << false << false;
    }
    void lockOfARunningCopyIsNeverTakenOver() {
        QFETCH(Leftover, leftover);
        QFETCH(bool, inPlace);
        QFETCH(bool, removeSocket);
        if (removeSocket) SKIP_ON_WINDOWS("a named pipe is no file anyone can remove");
        Peer first({folder()});
        VERIFY_LINE(first, "listening");
        const QString lock = lockIn(folder());
        const QString failure = tamperWithLock(lock, leftover, inPlace);
        if (RunningCopysLockCanBeChanged) {
            QCOMPARE(failure, QString());
        } else {
            QVERIFY2(!failure.isEmpty(), "the system let the running copy's lock file be changed");
        }
        if (removeSocket) QVERIFY(QFile::remove(socketIn(folder())));

        Peer newer({folder()});
        VERIFY_LINE(newer, Box);
        VERIFY_LINE(first, "exit closed=1");
        VERIFY_ENDS_CLEANLY(first);
        VERIFY_LINE(newer, "listening");
        QCOMPARE(lockHolder(lock), newer.pid());
        VERIFY_PONG(newer);
    }

    // A lock of this machine's naming a live process is kept while the process lives, though
    // nobody answers on the socket (as while the running copy runs its exit); once the
    // process is gone the lock is stale and the waiting copy takes it. On Windows the live
    // process holds its lock file open, and the lock is nobody's once it lets go.
    void lockNamingALiveProcessIsKeptWhileItLives() {
        LiveLock live;
        const QString lock = lockIn(folder());
        QCOMPARE(live.take(lock), QString());

        Peer newer({folder()});
        VERIFY_LINE(newer, Box);
        VERIFY_LINE(newer, "started");
        QCOMPARE(lockHolder(lock), live.pid());
        QVERIFY(!newer.lines().contains("listening"));
        QVERIFY(live.end());
        VERIFY_LINE(newer, "listening");
        QCOMPARE(lockHolder(lock), newer.pid());
    }

    // The running copy's socket file removed, or replaced by a file or by a socket nobody
    // listens on: the copy listens again by itself, within a second (its watch on the
    // folder tells it; the slow check alone would take half a minute), and a newer copy
    // closes it as usual, also when it starts before the running copy has noticed.
    void runningCopyListensAgainWhenItsSocketIsTakenAway_data() {
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("waitForListening");
        QTest::newRow("removed") << "nothing" << true;
        QTest::newRow("replaced by a file") << "file" << true;
        QTest::newRow("replaced by a dead socket") << "dead socket" << true;
        QTest::newRow("removed, the newer copy at once") << "nothing" << false;
        QTest::newRow("replaced by a dead socket, the newer copy at once") << "dead socket" << false;
    }
    void runningCopyListensAgainWhenItsSocketIsTakenAway() {
        QFETCH(QString, replacement);
        QFETCH(bool, waitForListening);
#if defined(Q_OS_WIN)
        Q_UNUSED(replacement);
        Q_UNUSED(waitForListening);
        QSKIP("a named pipe is no file anyone can remove or replace");
#else
        Peer first({folder()});
        VERIFY_LINE(first, "listening");
        const QString socket = socketIn(folder());
        QElapsedTimer sinceTaken;
        sinceTaken.start();
        QVERIFY(QFile::remove(socket));
        if (replacement == "file") QCOMPARE(write(socket, "not a socket"), QString());
        if (replacement == "dead socket") QVERIFY(makeDeadSocket(socket));

        if (waitForListening) {
            const bool listens = eventually([&] { return acceptsConnections(socket); });
            QVERIFY2(listens, qPrintable("the running copy never listened again: " + first.describe()));
            QVERIFY(isSocket(socket));
            QVERIFY2(sinceTaken.elapsed() < 1000,
                     qPrintable(QStringLiteral("the running copy listened again %1 ms after its socket went")
                                    .arg(sinceTaken.elapsed())));
        }
        Peer newer({folder()});
        VERIFY_LINE(newer, Box);
        VERIFY_LINE(first, "exit closed=1");
        VERIFY_ENDS_CLEANLY(first);
        VERIFY_LINE(newer, "listening");
        VERIFY_PONG(newer);
#endif
    }

    void copiesStartedTogetherEndWithOneRunning() {
        Peer a({folder()});
        Peer b({folder()});
        VERIFY_LINE(a, "started");
        VERIFY_LINE(b, "started");
        // One of them closes the other and then listens; the other has run its exit.
        const bool oneEnded = eventually([&] { return !a.running() || !b.running(); });
        QVERIFY2(oneEnded, qPrintable("neither ended: " + a.describe() + "; " + b.describe()));
        QVERIFY2(a.running() != b.running(), qPrintable("both ended: " + a.describe() + "; " + b.describe()));
        Peer& survivor = a.running() ? a : b;
        Peer& closed = a.running() ? b : a;
        QVERIFY2(closed.saw("exit closed=1"), qPrintable(closed.describe()));
        QVERIFY2(survivor.saw(Box), qPrintable(survivor.describe()));
        QVERIFY2(survivor.saw("listening"), qPrintable(survivor.describe()));
    }

    // Once the copy has dropped the client it has judged the request; had it taken it,
    // it would have stopped listening at that moment.
    void anythingButTheCloseRequestIsIgnored_data() {
        QTest::addColumn<QString>("request");
        QTest::newRow("garbage") << "hello\\n";
        QTest::newRow("another version") << "zelbrin close 2\\n";
        QTest::newRow("truncated") << "zelbrin clo";
        QTest::newRow("nothing") << "";
    }
    void anythingButTheCloseRequestIsIgnored() {
        QFETCH(QString, request);
        Peer first({folder()});
        VERIFY_LINE(first, "listening");
        // A client that connects and then says nothing must not hold the channel up.
        Peer idle({QStringLiteral("--send"), folder(), QString()});
        QCOMPARE(send(folder(), request), QStringLiteral("sent"));
        QVERIFY2(acceptsConnections(socketIn(folder())), qPrintable(first.describe()));
        VERIFY_PONG(first);
        QVERIFY2(first.running() && !first.lines().contains("exit closed=1"), qPrintable(first.describe()));
        QCOMPARE(send(folder(), "zelbrin close 1\\n"), QStringLiteral("sent"));
        VERIFY_LINE(first, "exit closed=1");
    }

    // Clients that connect and misbehave: one sends garbage, one half of the request and
    // one nothing, and the last two stay connected. None of them closes the running copy,
    // its event loop answers throughout, the stalled ones are dropped after the client
    // timeout, and a close request sent while two of them stall goes through at once.
    void stalledAndGarbageClientsNeitherCloseNorBlock() {
        Peer first({folder()});
        VERIFY_LINE(first, "listening");

        // The stalled clients connect first: were the garbage only dropped by the
        // timeout, they would go before it.
        auto half = connectedClient(folder(), "zelbrin clo");
        auto silent = connectedClient(folder());
        auto garbage =
            connectedClient(folder(), QByteArray("GET / HTTP/1.0\r\n\r\n") + QByteArray(4096, '\xff'));
        QVERIFY(half && silent && garbage);
        VERIFY_PONG(first);
        QTRY_COMPARE_WITH_TIMEOUT(garbage->state(), QLocalSocket::UnconnectedState, Timeout);
        QCOMPARE(half->state(), QLocalSocket::ConnectedState);
        QCOMPARE(silent->state(), QLocalSocket::ConnectedState);

        QTRY_COMPARE_WITH_TIMEOUT(half->state(), QLocalSocket::UnconnectedState, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(silent->state(), QLocalSocket::UnconnectedState, Timeout);
        QVERIFY2(first.running() && !first.lines().contains("exit closed=1"), qPrintable(first.describe()));
        VERIFY_PONG(first);

        // Two stall again, and the request comes while they do: it must not wait for
        // their timeout.
        half = connectedClient(folder(), "zelbrin clo");
        silent = connectedClient(folder());
        QVERIFY(half && silent);
        QElapsedTimer stalled;
        stalled.start();
        VERIFY_PONG(first);
        auto requester = connectedClient(folder(), "zelbrin close 1\n");
        QVERIFY(requester);
        VERIFY_LINE(first, "exit closed=1");
        QVERIFY2(stalled.elapsed() < ClientTimeoutMs,
                 qPrintable(QStringLiteral("the close request waited %1 ms behind stalled clients")
                                .arg(stalled.elapsed())));
        VERIFY_ENDS_CLEANLY(first);
    }

    // The request may arrive in pieces; the copy puts them together. Each byte goes once
    // the copy's event loop has answered after the one before.
    void requestArrivingByteByByteIsAccepted() {
        Peer first({folder()});
        VERIFY_LINE(first, "listening");
        auto client = connectedClient(folder());
        QVERIFY(client);
        const QByteArray request = QByteArrayLiteral("zelbrin close 1\n");
        for (qsizetype i = 0; i < request.size(); ++i) {
            client->write(request.constData() + i, 1);
            QVERIFY(client->waitForBytesWritten(Timeout));
            if (i + 1 < request.size()) VERIFY_PONG(first);
        }
        VERIFY_LINE(first, "exit closed=1");
        VERIFY_ENDS_CLEANLY(first);
    }

    // A flood of clients beyond the running copy's file limit: accepting fails, and the
    // server must not stay deaf after the flood, or no newer copy could ever close it.
    void floodBeyondTheFileLimitLeavesTheCopyListening() {
        Peer first({folder()}, fewFiles());
        VERIFY_LINE(first, "listening");
        {
            // A busy machine refuses some connections while the copy's backlog is full;
            // keep connecting until the flood is past the limit.
            std::vector<std::unique_ptr<QLocalSocket>> flood;
            QDeadlineTimer floodDeadline(Timeout);
            while (flood.size() < 100 && !floodDeadline.hasExpired()) {
                auto socket = std::make_unique<QLocalSocket>();
                socket->connectToServer(socketIn(folder()));
                if (socket->waitForConnected(200)) flood.push_back(std::move(socket));
            }
            QVERIFY2(flood.size() > 64, "the flood did not reach the limit");
        }
        VERIFY_PONG(first);
        QDeadlineTimer deadline(Timeout);
        bool closed = false;
        while (!closed && !deadline.hasExpired()) {
            send(folder(), "zelbrin close 1\\n");
            closed = first.waitForLine("exit closed=1", 500);
        }
        QVERIFY2(closed,
                 qPrintable("the running copy no longer listens after the flood: " + first.describe()));
        VERIFY_ENDS_CLEANLY(first);
    }

    // Twenty copies started one right after the other on one folder: each newer copy
    // asks whoever holds the channel to close, so they end one by one until one is left.
    // None hangs, every other one has run its exit and ended with status 0, and the one
    // left holds the lock, answers and closes on request.
    void twentyCopiesStartedInQuickSuccessionLeaveOne() {
        constexpr int Copies = 20;
        constexpr int Bound = 120000;
        std::vector<std::unique_ptr<Peer>> copies;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Copies; ++i) copies.push_back(std::make_unique<Peer>(QStringList{folder()}));
        const qint64 allStarted = clock.elapsed();
        auto stillRunning = [&copies] {
            return std::count_if(copies.begin(), copies.end(),
                                 [](const auto& copy) { return !copy->ended(); });
        };
        const bool settledToOne = eventually([&] { return stillRunning() <= 1; }, Bound);
        const qint64 settled = clock.elapsed();
        if (!settledToOne || stillRunning() != 1) {
            QStringList running;
            for (const auto& copy : copies) {
                if (!copy->ended()) running << copy->describe();
            }
            QFAIL(qPrintable(QStringLiteral("%1 copies left after %2 ms: %3")
                                 .arg(stillRunning())
                                 .arg(settled)
                                 .arg(running.join("; "))));
        }
        qInfo("%d copies started in %lld ms; one left after %lld ms", Copies, allStarted, settled);

        Peer* survivor = nullptr;
        for (const auto& copy : copies) {
            QVERIFY2(copy->saw("started"), qPrintable(copy->describe()));
            if (!copy->ended()) {
                survivor = copy.get();
                continue;
            }
            QVERIFY2(copy->lines().contains("exit closed=1"), qPrintable(copy->describe()));
            VERIFY_ENDS_CLEANLY(*copy);
        }
        QVERIFY2(survivor->saw("listening"), qPrintable(survivor->describe()));
        QLockFile probe(lockIn(folder()));
        QVERIFY(!probe.tryLock(0));
        QCOMPARE(lockHolder(lockIn(folder())), survivor->pid());
        VERIFY_PONG(*survivor);
        QCOMPARE(send(folder(), "zelbrin close 1\\n"), QStringLiteral("sent"));
        VERIFY_LINE(*survivor, "exit closed=1");
        VERIFY_ENDS_CLEANLY(*survivor);
    }

    // As root the running copy is started as nobody and root knocks: root may open any
    // socket file, so only the peer-credential check stands in its way. Then the same
    // user's request is accepted. nobody runs a copy of the peer in a folder anyone may
    // enter, as the build's own folder may be closed to others; the peer needs nothing
    // else of the build (the project's libraries are linked in statically).
    void closeRequestFromAnotherUserIsRefused() {
#if defined(Q_OS_WIN)
        QSKIP("one Wine prefix is one user; the pipe's access list is the system's to enforce");
#else
        if (geteuid() != 0) QSKIP("needs root to act as two users");
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) QSKIP("no user nobody");
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        const auto readAndRun = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(shared.path(), readAndRun));
        const QString program = shared.filePath(QStringLiteral("handover_peer"));
        QVERIFY(QFile::copy(PeerProgram, program));
        QVERIFY(QFile::setPermissions(program, readAndRun));
        QVERIFY2(closedToOthers(program).isEmpty(),
                 qPrintable("nobody cannot reach the temporary folder: " + closedToOthers(program)));
        // The instance folder itself becomes nobody's below.
        QVERIFY2(closedToOthers(folder()).isEmpty(),
                 qPrintable("nobody cannot reach the temporary folder: " + closedToOthers(folder())));
        QVERIFY(chown(folder().toLocal8Bit().constData(), uid, gid) == 0);
        auto asNobody = [uid, gid] {
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(3);
        };
        Peer first({folder()}, asNobody, program);
        VERIFY_LINE(first, "listening");
        // The copy drops root's connection at once, without taking the request.
        QCOMPARE(send(folder(), "zelbrin close 1\\n"), QStringLiteral("sent"));
        QVERIFY2(acceptsConnections(socketIn(folder())),
                 qPrintable("a request from another user closed the running copy: " + first.describe()));
        VERIFY_PONG(first);
        QVERIFY2(first.running() && !first.lines().contains("exit closed=1"), qPrintable(first.describe()));
        QCOMPARE(send(folder(), "zelbrin close 1\\n", asNobody, program), QStringLiteral("sent"));
        VERIFY_LINE(first, "exit closed=1");
#endif
    }
};

QTEST_GUILESS_MAIN(HandoverTest)
#include "handover_test.moc"
