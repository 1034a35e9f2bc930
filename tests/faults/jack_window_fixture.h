// SPDX-License-Identifier: GPL-3.0-or-later
// What the window-level JACK fault tests share: the real main window (offscreen) on the
// real system services, started up on a real JACK dummy server, with a demo sleep of
// one JACK period and a presenter that records each box (a box counts as dismissed);
// what jack_midi_dump printed, and what of Zelbrin's the server still holds.
#pragma once

#include <jack/jack.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/system/ports/rtmidi_out_port.h"
#include "backends/system/ports/rtmidi_ports.h"
#include "backends/system/system_midi_services.h"
#include "child_process.h"
#include "demo/demo_seams.h"
#include "fault_support.h"
#include "midi/services/result_codes.h"
#include "support/test_doubles.h"
#include "ui/demo_menu.h"
#include "ui/main_window.h"

namespace zelbrin::testing {

// The events a jack_midi_dump printed so far, each as its bytes: "90 35 7f".
inline QStringList dumpedEvents(const ChildProcess& dump) {
    // A line is "<time>: <bytes> <description>", e.g. "   0: 90 35 7f note on ...".
    static const std::regex event(R"(^\s*\d+:((?:\s[0-9a-f]{2}\b)+))", std::regex::icase);
    QStringList events;
    std::istringstream text(dump.output());
    std::string line;
    std::smatch match;
    while (std::getline(text, line)) {
        if (std::regex_search(line, match, event)) events << QString::fromStdString(match[1].str().substr(1));
    }
    return events;
}

// Waits until dump has printed at least count events; returns them.
inline QStringList awaitEvents(const ChildProcess& dump, qsizetype count) {
    waitFor([&] { return dumpedEvents(dump).size() >= count; }, std::chrono::seconds(10));
    return dumpedEvents(dump);
}

// The notes of events that got a note-on and no note-off after it, in order of their
// note-ons: "35".
inline QStringList notesLeftSounding(const QStringList& events) {
    QStringList sounding;
    for (const QString& event : events) {
        const QStringList bytes = event.split(QLatin1Char(' '));
        if (bytes.size() != 3 || bytes[0] != QLatin1String("90")) continue;
        sounding.removeAll(bytes[1]);
        if (bytes[2] != QLatin1String("00")) sounding << bytes[1];
    }
    return sounding;
}

// Empty when got is expected, else where the two part: the first differing event and
// its neighbours.
inline QString eventsDiffer(const QStringList& got, const QStringList& expected) {
    if (got == expected) return {};
    qsizetype at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 3);
    return QStringLiteral("%1 events for %2 expected; from event %3 got [%4], expected [%5]")
        .arg(got.size())
        .arg(expected.size())
        .arg(from)
        .arg(got.mid(from, 8).join(QStringLiteral(", ")), expected.mid(from, 8).join(QStringLiteral(", ")));
}

// The server's overruns, and the cycles a synchronous server gave up waiting for
// (seconds each), for a failure message: a client late in a cycle, or not running,
// loses that cycle's MIDI.
inline QString overruns(const DummyJackServer& server) {
    std::istringstream log(server.log());
    QStringList lines;
    for (std::string line; std::getline(log, line);) {
        if (line.find("was not finished") != std::string::npos ||
            line.find("SuspendRefNum error") != std::string::npos)
            lines << QString::fromStdString(line);
    }
    return QStringLiteral("; %1 overruns at the server: %2")
        .arg(lines.size())
        .arg(lines.join(QStringLiteral("; ")));
}

// The calls that failed, for a failure message: a refused open loses at the peer
// whatever the visit to that port would have sent.
inline QString failedCalls(const ObservedServices& services) {
    QStringList calls;
    for (const midi::RecordedCall& call : services.failures())
        calls << QString::fromStdString(call.toString());
    return QStringLiteral("%1 calls failed: %2").arg(calls.size()).arg(calls.join(QStringLiteral("; ")));
}

// A word as jack_midi_dump prints it: two bytes for a program change, else three.
inline QString dumpText(std::uint32_t word) {
    const std::string bytes = wordText(word);
    const QString text = QString::fromStdString(bytes).toLower();
    return (word & 0xF0) == 0xC0 ? text.left(5) : text;
}

// jack_midi_dump's port shows a moment before its client is active, and until then
// JACK refuses connections to it. Waits until a probe of our own can connect.
inline bool takesConnections(const std::string& port) {
    return waitFor(
        [&] {
            jack_client_t* client = jack_client_open("connection probe", JackNoStartServer, nullptr);
            if (client == nullptr) return false;
            jack_port_t* out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
            const bool connected = out != nullptr && jack_activate(client) == 0 &&
                                   jack_connect(client, jack_port_name(out), port.c_str()) == 0;
            jack_client_close(client);
            return connected;
        },
        std::chrono::seconds(10));
}

// Whether the MIDI input's JACK port Zelbrin:in shows at the server within 10 s. The
// services open their JACK client on a thread of their own from their first reading, so
// until it shows its port and files may still come.
inline bool inputPortListed() {
    return waitFor(
        [] {
            jack_client_t* client = jack_client_open("fault probe", JackNoStartServer, nullptr);
            if (client == nullptr) return false;
            const char** names = jack_get_ports(client, "^Zelbrin:in$", nullptr, JackPortIsInput);
            const bool listed = names != nullptr;
            if (names != nullptr) jack_free(static_cast<void*>(names));
            jack_client_close(client);
            return listed;
        },
        std::chrono::seconds(10));
}

// The output ports Zelbrin's own clients hold at the server, each with what it is
// connected to: "Zelbrin:out -> peer-a:input", or "Zelbrin:out" alone while no JACK port
// is chosen (the services hold it, with the input "Zelbrin:in", from their start to their
// end, whatever device the window chooses). Any other, or a "Zelbrin-NN" client, is a
// fault. Waits on the server: never call it while the server is stopped.
inline QStringList zelbrinPorts() {
    jack_client_t* client = jack_client_open("fault probe", JackNoStartServer, nullptr);
    if (client == nullptr) return {QStringLiteral("(no server)")};
    QStringList ports;
    if (const char** names = jack_get_ports(client, "^Zelbrin(-[0-9]+)?:", nullptr, JackPortIsOutput)) {
        for (const char** name = names; *name != nullptr; ++name) {
            QString entry = QString::fromUtf8(*name);
            if (const char** peers =
                    jack_port_get_all_connections(client, jack_port_by_name(client, *name))) {
                for (const char** peer = peers; *peer != nullptr; ++peer)
                    entry += " -> " + QString::fromUtf8(*peer);
                jack_free(static_cast<void*>(peers));
            }
            ports << entry;
        }
        jack_free(static_cast<void*>(names));
    }
    jack_client_close(client);
    return ports;
}

// The clients of Zelbrin's at the server, port-less monitors included ("Zelbrin",
// "Zelbrin monitor", "Zelbrin Synthesizer monitor", the passing probes, and those with a
// "-NN" suffix).
// Waits on the server: never call it while the server is stopped.
// The clients the services hold while the built-in synthesizer plays elsewhere: one that
// the server wakes, with both MIDI ports, and the monitor that watches the port list.
inline const QStringList OneClientAndItsMonitor{QStringLiteral("Zelbrin"), QStringLiteral("Zelbrin monitor")};
inline QStringList zelbrinClients() {
    jack_client_t* client = jack_client_open("fault probe", JackNoStartServer, nullptr);
    if (client == nullptr) return {QStringLiteral("(no server)")};
    QStringList present;
    for (const char* base : {"Zelbrin", "Zelbrin monitor", "Zelbrin Synthesizer",
                             "Zelbrin Synthesizer monitor", "Zelbrin probe", "Zelbrin check"}) {
        for (int suffix = 0; suffix < 10; ++suffix) {
            const std::string name = suffix == 0 ? base : base + std::string("-0") + std::to_string(suffix);
            if (char* uuid = jack_get_uuid_for_client_name(client, name.c_str())) {
                present << QString::fromStdString(name);
                jack_free(uuid);
            }
        }
    }
    jack_client_close(client);
    return present;
}

// The demo's sleep, one JACK period long (not the score's lengths), so that the demo
// runs in moments yet spreads its messages over the server's cycles as a real one
// does. onSleep(n) runs at the n-th sleep, before it; it may cut that sleep to 0.
class PacedSleeper : public demo::Sleeper {
public:
    void sleep(std::int32_t) override {
        ++count;
        skipThisSleep = false;
        if (onSleep) onSleep(count);
        if (!skipThisSleep) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::function<void(int)> onSleep;
    bool skipThisSleep = false;
    int count = 0;
};

inline midi::SystemServicesOptions jackOnly() {
    midi::SystemServicesOptions options;
    options.synth.offline = true;  // no sound server here; the synthesizer itself still runs
    options.useAlsa = false;
    return options;
}

inline QStringList texts(const std::vector<std::string>& boxes) {
    QStringList out;
    for (const std::string& box : boxes) out << QString::fromStdString(box);
    return out;
}

inline long long millisecondsOf(std::chrono::steady_clock::duration took) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
}

// The window and what it runs on; a test class derives from it (after QObject) and calls
// resetWindow in its cleanup.
class JackWindowFixture {
protected:
    // The window on services, started up; the calls and boxes of start-up are kept.
    void start(midi::MidiServices& services) {
        startWindow(services);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY2(inputPortListed(), "the MIDI input's port Zelbrin:in did not show at the server");
    }
    // The window made and started up, not waited for to show.
    void startWindow(midi::MidiServices& services) {
        observed = std::make_unique<ObservedServices>(services);
        window = std::make_unique<ui::MainWindow>(*observed, presenter);
        window->demoMenu().useSleeper(&sleeper);
        window->startUp();
    }
    int deviceRow(const std::string& name) const {
        return rowOf(listOf(*window, "List1"), QString::fromStdString(name));
    }
    void chooseDevice(const std::string& name) {
        const int row = deviceRow(name);
        QVERIFY2(row >= 0, name.c_str());
        clickRow(listOf(*window, "List1"), row);
    }
    // The window started on services with the port name chosen and no box; the calls
    // recorded from here on are the test's own.
    void startPlayingOn(midi::MidiServices& services, const std::string& name) {
        start(services);
        chooseDevice(name);
        QVERIFY(presenter.boxes.empty());
        observed->clearCalls();
    }
    void playKeyZero() {
        window->focusFirstKey();
        QTest::keyClick(keyOf(*window, 0), Qt::Key_Q);
    }
    // The words handed to the services since the last clearCalls, as jack_midi_dump
    // prints them, whatever the services answered.
    QStringList sentWords() const {
        QStringList out;
        for (const auto& call : observed->calls())
            if (call.call == midi::ServiceCall::ShortMsg) out << dumpText(call.message);
        return out;
    }
    void exitNormally() {
        QSignalSpy ended(window.get(), &ui::MainWindow::ended);
        const std::size_t boxes = presenter.boxes.size();
        window->mnuexit()->trigger();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(presenter.boxes.size(), boxes);
        QVERIFY(observed->openHandles().empty());
    }
    // Whether the window shows as after a demo: keys up, default help text, the Demo menu
    // back; the demo's playing flag cleared.
    void verifyDemoEnded() {
        QVERIFY(!window->piano().DemoPlaying());
        QVERIFY(window->mnuDemo()->menuAction()->isVisible());
        QVERIFY(window->mnuDemo()->menuAction()->isEnabled());
        QCOMPARE(window->helpCaption(), ui::MainWindow::defaultHelpText());
        QCOMPARE(keysShownPressed(*window), 0);
    }
    void resetWindow() {
        window.reset();
        observed.reset();
        presenter.boxes.clear();
        presenter.onBox = nullptr;
        sleeper = PacedSleeper();
    }

    RecordingPresenter presenter;
    PacedSleeper sleeper;
    std::unique_ptr<ObservedServices> observed;
    std::unique_ptr<ui::MainWindow> window;
};

}  // namespace zelbrin::testing
