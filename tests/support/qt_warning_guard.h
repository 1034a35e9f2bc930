// SPDX-License-Identifier: GPL-3.0-or-later
// Fails a QtTest run in which Qt printed a warning or a critical message that the program
// caused. ZELBRIN_QTEST_MAIN(TestClass) stands in for QTEST_MAIN: it watches from before
// the QApplication is made until after it is gone, passes every message on unchanged (to
// QtTest's log while the tests run), and at the end prints each unexpected one with the
// test function it came in and makes the run fail. Not counted: the notes of the test
// platform itself (listed in harnessNote below). A test that provokes a message on purpose
// declares it with expectQtMessage, which also tells QtTest to ignore it.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <cstdio>
#include <vector>

namespace zelbrin::testing {

class QtWarningGuard {
public:
    QtWarningGuard() {
        instance() = this;
        next_ = qInstallMessageHandler(&QtWarningGuard::handle);
    }
    ~QtWarningGuard() {
        qInstallMessageHandler(next_);
        instance() = nullptr;
    }
    QtWarningGuard(const QtWarningGuard&) = delete;
    QtWarningGuard& operator=(const QtWarningGuard&) = delete;

    // Runs the test object, the guard in front of the handler QtTest installs when it
    // starts its log (in qInit), since that one passes nothing on. QtTest puts back the
    // handler it found (the guard) when its log ends; the guard then passes on to Qt's
    // default output again.
    int exec(QObject* test, int argc, char** argv) {
        QTest::qInit(test, argc, argv);
        const QtMessageHandler before = next_;
        next_ = qInstallMessageHandler(&QtWarningGuard::handle);
        const int result = QTest::qRun();
        next_ = before;
        qInstallMessageHandler(&QtWarningGuard::handle);
        QTest::qCleanup();
        return result;
    }

    // result when nothing unexpected was printed; otherwise lists the messages on
    // stderr and returns a failure.
    int finish(int result) {
        const QMutexLocker lock(&mutex_);
        if (unexpected_.isEmpty()) return result;
        std::fprintf(stderr, "FAIL: Qt printed %lld warning(s) the program caused:\n",
                     static_cast<long long>(unexpected_.size()));
        for (const QString& line : unexpected_) std::fprintf(stderr, "  %s\n", qPrintable(line));
        return result != 0 ? result : 1;
    }

    // The next message of this type that matches pattern is expected: QtTest ignores it
    // and the guard does not count it.
    static void expectQtMessage(QtMsgType type, const QRegularExpression& pattern) {
        QTest::ignoreMessage(type, pattern);
        if (QtWarningGuard* guard = instance()) {
            const QMutexLocker lock(&guard->mutex_);
            guard->expected_.push_back({type, pattern});
        }
    }

private:
    struct Expected {
        QtMsgType type;
        QRegularExpression pattern;
    };

    static QtWarningGuard*& instance() {
        static QtWarningGuard* guard = nullptr;
        return guard;
    }

    // What the test harness prints itself, not the program: the offscreen platform
    // lacks what a window system does (size hints, raising, keyboard grabs), and Qt
    // notes at start-up that the test's environment has no runtime folder.
    static bool harnessNote(const QString& message) {
        if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return true;
        return QGuiApplication::platformName() == QLatin1String("offscreen") &&
               message.startsWith(QLatin1String("This plugin does not support "));
    }

    // next_ is never null: Qt hands out its default handler when none was installed.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        QtWarningGuard* guard = instance();
        if (!guard) return;
        if (type == QtWarningMsg || type == QtCriticalMsg) guard->record(type, context, message);
        guard->next_(type, context, message);
    }

    void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        const QMutexLocker lock(&mutex_);
        for (auto it = expected_.begin(); it != expected_.end(); ++it) {
            if (it->type == type && it->pattern.match(message).hasMatch()) {
                expected_.erase(it);
                return;
            }
        }
        if (harnessNote(message)) return;
        QString where = QStringLiteral("outside the test functions");
        if (const char* function = QTest::currentTestFunction()) {
            const char* tag = QTest::currentDataTag();
            where = QStringLiteral("%1(%2)").arg(QLatin1String(function), QLatin1String(tag ? tag : ""));
        }
        const QString category = qstrcmp(context.category, "default") == 0 || !context.category
                                     ? QString()
                                     : QString::fromLatin1(context.category) + QStringLiteral(": ");
        unexpected_ << QStringLiteral("%1 in %2: %3%4")
                           .arg(
                               type == QtCriticalMsg ? QStringLiteral("critical") : QStringLiteral("warning"),
                               where, category, message);
    }

    QtMessageHandler next_ = nullptr;
    QMutex mutex_;
    std::vector<Expected> expected_;
    QStringList unexpected_;
};

inline void expectQtMessage(QtMsgType type, const QRegularExpression& pattern) {
    QtWarningGuard::expectQtMessage(type, pattern);
}

}  // namespace zelbrin::testing

// QTEST_MAIN for widget tests, with the guard around the whole run: the application,
// the test object and their destruction.
#define ZELBRIN_QTEST_MAIN(TestObject)                                         \
    int main(int argc, char* argv[]) {                                         \
        ::zelbrin::testing::QtWarningGuard qtWarnings;                         \
        int result = 0;                                                        \
        {                                                                      \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
            QApplication app(argc, argv);                                      \
            app.setAttribute(Qt::AA_Use96Dpi, true);                           \
            TestObject tc;                                                     \
            QTEST_SET_MAIN_SOURCE_PATH                                         \
            result = qtWarnings.exec(&tc, argc, argv);                         \
        }                                                                      \
        return qtWarnings.finish(result);                                      \
    }
