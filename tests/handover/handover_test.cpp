// Two and more real processes sharing one instance folder: a newer copy makes the
// earlier one run its exit; stale locks and sockets, bad requests, clients that connect
// and stall, and other users' requests do not get in the way; twenty copies started at
// once end with one.
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString PeerProgram = QStringLiteral(ZELBRIN_HANDOVER_PEER);
#ifdef ZELBRIN_PROGRAM
const QString RealProgram = QStringLiteral(ZELBRIN_PROGRAM);
#else
const QString RealProgram;
#endif
constexpr int Timeout = 10000;
// The running copy drops a client that has not sent a whole request by then.
constexpr int ClientTimeoutMs = 2000;

// Run in a peer's process before its program starts (POSIX only).
using ChildSetup = std::function<void()>;

// What differs between the platforms, kept here.
#if defined(Q_OS_WIN)
// Windows starts a process with nothing of the parent's run in it first.
void setChildSetup(QProcess&, const ChildSetup&) {}

// The channel is a named pipe, which ends with the process that made it: a killed copy
// leaves only its lock file.
bool channelListed(const QString& folder) {
    const std::wstring pipe =
        (QStringLiteral("\\\\.\\pipe\\") + folder + QStringLiteral("/zelbrin.socket")).toStdWString();
    return WaitNamedPipeW(pipe.c_str(), 1) || GetLastError() == ERROR_SEM_TIMEOUT;
}
QStringList leftByAKilledCopy() {
    return {QStringLiteral("zelbrin.lock")};
}

// The program keeps its channel in the user's profile folder, which no variable moves.
QString programFolder(QProcessEnvironment&, const QString&) {
    return QDir::homePath();
}

// Windows has no file limit of a process to set: the flood is only large.
ChildSetup fewFiles() {
    return {};
}
#else
void setChildSetup(QProcess& process, const ChildSetup& setup) {
    if (setup) process.setChildProcessModifier(setup);
}

bool channelListed(const QString& folder) {
    return QFile::exists(folder + "/zelbrin.socket");
}
QStringList leftByAKilledCopy() {
    return {QStringLiteral("zelbrin.lock"), QStringLiteral("zelbrin.socket")};
}

// The program's channel lives in the runtime folder.
QString programFolder(QProcessEnvironment& environment, const QString& folder) {
    environment.insert("XDG_RUNTIME_DIR", folder);
    return folder;
}

ChildSetup fewFiles() {
    return [] {
        const rlimit limit{64, 64};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
    };
}
#endif

// One peer process, its stdout read line by line.
class Peer {
public:
    explicit Peer(const QStringList& args, ChildSetup childSetup = {}) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        setChildSetup(process_, childSetup);
        process_.start(PeerProgram, args);
    }
    ~Peer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(Timeout);
        }
    }
    // Waits for a line equal to line; the lines before it are kept in lines().
    bool waitForLine(const QString& line, int timeout = Timeout) {
        QDeadlineTimer deadline(timeout);
        while (true) {
            while (process_.canReadLine()) {
                const QString got = QString::fromUtf8(process_.readLine()).trimmed();
                lines_ << got;
                if (got == line) return true;
            }
            if (deadline.hasExpired()) return false;
            if (!process_.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
                if (process_.state() == QProcess::NotRunning && !process_.canReadLine()) return false;
            }
        }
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
        while (process_.canReadLine()) lines_ << QString::fromUtf8(process_.readLine()).trimmed();
        return lines_;
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QStringList lines_;
};

// A client of the running copy's socket inside this process, connected on return.
std::unique_ptr<QLocalSocket> connectedClient(const QString& folder, const QByteArray& firstBytes = {}) {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(folder + "/zelbrin.socket");
    if (!socket->waitForConnected(Timeout)) return nullptr;
    if (!firstBytes.isEmpty()) {
        socket->write(firstBytes);
        socket->flush();
    }
    return socket;
}

QString send(const QString& folder, const QString& text, ChildSetup childSetup = {}) {
    Peer client({QStringLiteral("--send"), folder, text}, std::move(childSetup));
    if (!client.finishes()) return QStringLiteral("hung");
    return client.lines().value(0);
}

}  // namespace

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
        QVERIFY(first.waitForLine("listening"));
        QVERIFY2(!first.lines().contains("box: Closing Previous Instance"),
                 "the first copy has no one to close");

        Peer second({folder()});
        QVERIFY(second.waitForLine("box: Closing Previous Instance"));
        QVERIFY(second.waitForLine("started"));
        QVERIFY(first.waitForLine("exit closed=1"));
        QVERIFY(first.finishes());
        QCOMPARE(first.process().exitCode(), 0);
        // The newer copy takes the channel over, so a third copy closes it in turn.
        QVERIFY(second.waitForLine("listening"));
        Peer third({folder()});
        QVERIFY(third.waitForLine("listening"));
        QVERIFY(second.waitForLine("exit closed=1"));
    }

    // The program itself as the running copy, its channel in the runtime folder: a newer
    // copy's request closes it whatever its start-up shows (on a machine without audio,
    // the synthesizer's error box, whose own event loop takes the request), and it ends
    // with status 0 without hanging in its exit. The newer copy then runs on.
    void theProgramItselfIsClosedByANewerCopy() {
        if (RealProgram.isEmpty()) QSKIP("the program is not built here");
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString channelFolder = programFolder(environment, folder());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(RealProgram, {});
        QTRY_VERIFY_WITH_TIMEOUT(channelListed(channelFolder), Timeout);

        Peer newer({channelFolder});
        QVERIFY(newer.waitForLine("box: Closing Previous Instance"));
        const bool ended = program.waitForFinished(Timeout);
        if (!ended) {
            program.kill();
            program.waitForFinished(Timeout);
        }
        QVERIFY2(ended, "the program did not end on the request");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(newer.waitForLine("listening"));
        QVERIFY(newer.answersPing());
    }

    void staleLockAndSocketOfAKilledCopyDoNotBlock() {
        {
            Peer first({folder()});
            QVERIFY(first.waitForLine("listening"));
            first.killHard();
        }
        for (const QString& file : leftByAKilledCopy())
            QVERIFY2(QFile::exists(folder() + "/" + file), qPrintable(file));
        Peer second({folder()});
        QVERIFY(second.waitForLine("listening"));
        QVERIFY(!second.lines().contains("box: Closing Previous Instance"));
    }

    void copiesStartedTogetherEndWithOneRunning() {
        Peer a({folder()});
        Peer b({folder()});
        QVERIFY(a.waitForLine("started"));
        QVERIFY(b.waitForLine("started"));
        // One of them closes the other and then listens; the other has run its exit.
        QDeadlineTimer deadline(Timeout);
        while (a.running() && b.running() && !deadline.hasExpired()) QTest::qWait(50);
        QVERIFY(a.running() != b.running());
        Peer& survivor = a.running() ? a : b;
        Peer& closed = a.running() ? b : a;
        QVERIFY(closed.lines().contains("exit closed=1"));
        QVERIFY(survivor.lines().contains("box: Closing Previous Instance"));
        QVERIFY(survivor.waitForLine("listening"));
    }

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
        QVERIFY(first.waitForLine("listening"));
        // A client that connects and then says nothing must not hold the channel up.
        Peer idle({QStringLiteral("--send"), folder(), QString()});
        QCOMPARE(send(folder(), request), QStringLiteral("sent"));
        QTest::qWait(300);
        QVERIFY(first.running());
        QVERIFY(!first.lines().contains("exit closed=1"));
        QCOMPARE(send(folder(), "zelbrin close 1\\n"), QStringLiteral("sent"));
        QVERIFY(first.waitForLine("exit closed=1"));
    }

    // Clients that connect and misbehave: one sends garbage, one half of the request and
    // one nothing, and the last two stay connected. None of them closes the running copy,
    // its event loop answers throughout, the stalled ones are dropped after the client
    // timeout, and a close request sent while two of them stall goes through at once.
    void stalledAndGarbageClientsNeitherCloseNorBlock() {
        Peer first({folder()});
        QVERIFY(first.waitForLine("listening"));

        // The stalled clients connect first: were the garbage only dropped by the
        // timeout, they would go before it.
        auto half = connectedClient(folder(), "zelbrin clo");
        auto silent = connectedClient(folder());
        auto garbage =
            connectedClient(folder(), QByteArray("GET / HTTP/1.0\r\n\r\n") + QByteArray(4096, '\xff'));
        QVERIFY(half && silent && garbage);
        QVERIFY(first.answersPing());
        QTRY_COMPARE_WITH_TIMEOUT(garbage->state(), QLocalSocket::UnconnectedState, Timeout);
        QCOMPARE(half->state(), QLocalSocket::ConnectedState);
        QCOMPARE(silent->state(), QLocalSocket::ConnectedState);

        QTRY_COMPARE_WITH_TIMEOUT(half->state(), QLocalSocket::UnconnectedState, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(silent->state(), QLocalSocket::UnconnectedState, Timeout);
        QVERIFY(first.running());
        QVERIFY(!first.lines().contains("exit closed=1"));
        QVERIFY(first.answersPing());

        // Two stall again, and the request comes while they do: it must not wait for
        // their timeout.
        half = connectedClient(folder(), "zelbrin clo");
        silent = connectedClient(folder());
        QVERIFY(half && silent);
        QElapsedTimer stalled;
        stalled.start();
        QVERIFY(first.answersPing());
        auto requester = connectedClient(folder(), "zelbrin close 1\n");
        QVERIFY(requester);
        QVERIFY(first.waitForLine("exit closed=1"));
        QVERIFY2(stalled.elapsed() < ClientTimeoutMs,
                 qPrintable(QStringLiteral("the close request waited %1 ms behind stalled clients")
                                .arg(stalled.elapsed())));
        QVERIFY(first.endedCleanly());
    }

    // The request may arrive in pieces; the copy puts them together.
    void requestArrivingByteByByteIsAccepted() {
        Peer first({folder()});
        QVERIFY(first.waitForLine("listening"));
        auto client = connectedClient(folder());
        QVERIFY(client);
        for (char byte : QByteArrayLiteral("zelbrin close 1\n")) {
            client->write(&byte, 1);
            QVERIFY(client->waitForBytesWritten(Timeout));
            QTest::qWait(20);
        }
        QVERIFY(first.waitForLine("exit closed=1"));
        QVERIFY(first.endedCleanly());
    }

    // A flood of clients beyond the running copy's file limit: accepting fails, and the
    // server must not stay deaf after the flood, or no newer copy could ever close it.
    void floodBeyondTheFileLimitLeavesTheCopyListening() {
        Peer first({folder()}, fewFiles());
        QVERIFY(first.waitForLine("listening"));
        {
            // A busy machine refuses some connections while the copy's backlog is full;
            // keep connecting until the flood is past the limit.
            std::vector<std::unique_ptr<QLocalSocket>> flood;
            QDeadlineTimer floodDeadline(Timeout);
            while (flood.size() < 100 && !floodDeadline.hasExpired()) {
                auto socket = std::make_unique<QLocalSocket>();
                socket->connectToServer(folder() + "/zelbrin.socket");
                if (socket->waitForConnected(200)) flood.push_back(std::move(socket));
            }
            QVERIFY2(flood.size() > 64, "the flood did not reach the limit");
            QTest::qWait(300);
        }
        QVERIFY(first.answersPing());
        QDeadlineTimer deadline(Timeout);
        bool closed = false;
        while (!closed && !deadline.hasExpired()) {
            send(folder(), "zelbrin close 1\\n");
            closed = first.waitForLine("exit closed=1", 500);
        }
        QVERIFY2(closed, "the running copy no longer listens after the flood");
        QVERIFY(first.endedCleanly());
    }

    // Twenty copies started one right after the other on one folder: each newer copy
    // asks whoever holds the channel to close, so they end one by one until one is left.
    // None hangs, every other one has run its exit and ended with status 0, and the one
    // left holds the lock, answers and closes on request.
    void twentyCopiesStartedInQuickSuccessionLeaveOne() {
        constexpr int Copies = 20;
        constexpr int Bound = 60000;
        std::vector<std::unique_ptr<Peer>> copies;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Copies; ++i) copies.push_back(std::make_unique<Peer>(QStringList{folder()}));
        const qint64 allStarted = clock.elapsed();
        auto stillRunning = [&copies] {
            return std::count_if(copies.begin(), copies.end(),
                                 [](const auto& copy) { return !copy->ended(); });
        };
        QDeadlineTimer deadline(Bound);
        while (stillRunning() > 1 && !deadline.hasExpired()) QTest::qWait(20);
        const qint64 settled = clock.elapsed();
        QCOMPARE(stillRunning(), 1);
        qInfo("%d copies started in %lld ms; one left after %lld ms", Copies, allStarted, settled);

        Peer* survivor = nullptr;
        for (const auto& copy : copies) {
            QVERIFY(copy->saw("started"));
            if (!copy->ended()) {
                survivor = copy.get();
                continue;
            }
            QVERIFY2(copy->lines().contains("exit closed=1"), qPrintable(copy->lines().join('|')));
            QVERIFY(copy->endedCleanly());
        }
        QVERIFY(survivor->saw("listening"));
        QLockFile probe(folder() + "/zelbrin.lock");
        QVERIFY(!probe.tryLock(0));
        qint64 holder = 0;
        QString host;
        QString application;
        QVERIFY(probe.getLockInfo(&holder, &host, &application));
        QCOMPARE(holder, survivor->process().processId());
        QVERIFY(survivor->answersPing());
        QCOMPARE(send(folder(), "zelbrin close 1\\n"), QStringLiteral("sent"));
        QVERIFY(survivor->waitForLine("exit closed=1"));
        QVERIFY(survivor->endedCleanly());
    }

    // As root the running copy is started as nobody and root knocks: root may open any
    // socket file, so only the peer-credential check stands in its way. Then the same
    // user's request is accepted.
    void closeRequestFromAnotherUserIsRefused() {
#if defined(Q_OS_WIN)
        QSKIP("one Wine prefix is one user; the pipe's access list is the system's to enforce");
#else
        if (geteuid() != 0) QSKIP("needs root to act as two users");
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) QSKIP("no user nobody");
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        QVERIFY(chown(folder().toLocal8Bit().constData(), uid, gid) == 0);
        auto asNobody = [uid, gid] {
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(3);
        };
        Peer first({folder()}, asNobody);
        QVERIFY(first.waitForLine("listening"));
        QCOMPARE(send(folder(), "zelbrin close 1\\n"), QStringLiteral("sent"));
        QTest::qWait(300);
        QVERIFY2(first.running(), "a request from another user closed the running copy");
        QCOMPARE(send(folder(), "zelbrin close 1\\n", asNobody), QStringLiteral("sent"));
        QVERIFY(first.waitForLine("exit closed=1"));
#endif
    }
};

QTEST_GUILESS_MAIN(HandoverTest)
#include "handover_test.moc"
