// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of the program for the handover tests: the real main window and its instance
// channel on the recording MIDI services, offscreen. It reports on stdout, one line each:
// "box: <text>" for every message box (answered at once), "started" once the window is
// shown, "listening" once it is the running copy, and "exit closed=<0|1>" when its exit
// has run (1: no device left open). Each line "ping" on its stdin is answered "pong" from
// the event loop, so a test can see that the copy still responds.
//   handover_peer <folder>                 run a copy whose channel lives in folder
//   handover_peer --send <folder> <text>   send text (\n for a line break) to the running
//                                          copy's socket; prints "sent" once the copy has
//                                          dropped the connection (it has judged the text),
//                                          "kept" if it has not within 10 s, or "refused"
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <iostream>
#include <string>
#include <thread>
#else
#include <unistd.h>

#include <QSocketNotifier>
#endif

#include <QApplication>
#include <QLocalSocket>
#include <cstdio>

#include "instance/instance_channel.h"
#include "support/recording_midi_services.h"
#include "ui/main_window.h"

namespace {

void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class AnsweringPresenter : public zelbrin::ErrorPresenter {
public:
    void present(const std::string& text) override { say("box: " + QByteArray::fromStdString(text)); }
};

int send(const QString& folder, QString text) {
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    QLocalSocket socket;
    socket.connectToServer(zelbrin::instance::InstanceChannel(folder).socketPath());
    if (!socket.waitForConnected(2000)) {
        say("refused");
        return 0;
    }
    socket.write(text.toUtf8());
    socket.waitForBytesWritten(2000);
    // The copy drops every client once it has read a whole request, a wrong byte, or
    // nothing until its client timeout.
    if (socket.state() != QLocalSocket::UnconnectedState && !socket.waitForDisconnected(10000)) {
        say("kept");
        return 0;
    }
    say("sent");
    return 0;
}

// Answers "ping" lines on stdin while the event loop runs; stops at the end of stdin.
#if defined(Q_OS_WIN)
// Windows cannot watch a pipe from the event loop: a thread reads it and the event loop
// answers, so a copy whose loop is stuck still gives no answer.
void answerPings(QObject* parent) {
    std::thread([parent] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == "ping")
                QMetaObject::invokeMethod(
                    parent, [] { say("pong"); }, Qt::QueuedConnection);
        }
    }).detach();
}
#else
void answerPings(QObject* parent) {
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [notifier] {
        static QByteArray pending;
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            notifier->setEnabled(false);
            return;
        }
        pending.append(buffer, got);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            if (pending.left(end) == "ping") say("pong");
            pending.remove(0, end + 1);
        }
    });
}
#endif

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--send")) return send(args[2], args[3]);
    if (args.size() != 2) return 2;

    zelbrin::midi::RecordingMidiServices services;
    services.addPort("Synth");
    AnsweringPresenter presenter;
    zelbrin::ui::MainWindow window(services, presenter, args[1]);
    QObject::connect(&window, &zelbrin::ui::MainWindow::ended, &app, [&services] {
        say(QByteArray("exit closed=") + (services.openHandles().empty() ? "1" : "0"));
        QCoreApplication::exit(0);
    });
    window.startUp();
    say("started");
    answerPings(&app);
    zelbrin::instance::InstanceChannel* channel = window.instanceChannel();
    if (channel->listening()) {
        say("listening");
    } else {
        QObject::connect(channel, &zelbrin::instance::InstanceChannel::becameRunningCopy, &app,
                         [] { say("listening"); });
    }
    return QApplication::exec();
}
