// Two and more real processes sharing one instance folder: a newer copy makes the
// earlier one run its exit; stale locks and sockets, bad requests and other users'
// requests do not get in the way.
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QString PeerProgram = QStringLiteral(ZELBRIN_HANDOVER_PEER);
constexpr int Timeout = 10000;

// One peer process, its stdout read line by line.
class Peer {
public:
    explicit Peer(const QStringList& args, std::function<void()> childSetup = {}) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (childSetup) process_.setChildProcessModifier(childSetup);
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
    bool running() const { return process_.state() == QProcess::Running; }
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

QString send(const QString& folder, const QString& text, std::function<void()> childSetup = {}) {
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

    void staleLockAndSocketOfAKilledCopyDoNotBlock() {
        {
            Peer first({folder()});
            QVERIFY(first.waitForLine("listening"));
            first.killHard();
        }
        QVERIFY(QFile::exists(folder() + "/zelbrin.lock"));
        QVERIFY(QFile::exists(folder() + "/zelbrin.socket"));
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

    // As root the running copy is started as nobody and root knocks: root may open any
    // socket file, so only the peer-credential check stands in its way. Then the same
    // user's request is accepted.
    void closeRequestFromAnotherUserIsRefused() {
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
    }
};

QTEST_GUILESS_MAIN(HandoverTest)
#include "handover_test.moc"
