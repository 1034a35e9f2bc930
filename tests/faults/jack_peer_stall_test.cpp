// SPDX-License-Identifier: GPL-3.0-or-later
// The receiving program exiting, and the JACK server stalling (stopped with SIGSTOP, as a
// swapped-out or debugged one is), under a playing demo: the real main window
// (offscreen) on the real system services, a real JACK dummy server, jack_midi_dump as
// the peers. A stalled server is resumed at the end of each case, and what was given up
// on must then finish and leave the server, with nothing of ours crashing this process.
// The error presenter records each box, which counts as the box dismissed.
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "backends/system/common/bounded_call.h"
#include "backends/system/jack/jack_monitor.h"
#include "backends/system/synth/soundfont_locator.h"
#include "jack_window_fixture.h"
#include "support/posted_click.h"
#include "ui/choice_list.h"

using namespace std::chrono_literals;
using namespace zelbrin::testing;
using zelbrin::midi::MidiResult;
using zelbrin::midi::RecordedCall;
using zelbrin::midi::ServiceCall;
using zelbrin::midi::SystemMidiServices;
using zelbrin::ui::MainWindow;
using Clock = std::chrono::steady_clock;
namespace result = zelbrin::midi::result;

namespace {

constexpr const char* PeerA = "peer-a:input";
constexpr const char* PeerB = "peer-b:input";
// A second in all, and room for a loaded machine's scheduling.
constexpr auto Allowed = 1500ms;
// The start-up waits up to a second for the server; the rest is the window's own.
constexpr auto StartUpAllowed = 3s;
// The length sleep of Polka's 11th step (of 53): odd sleeps are lengths, even ones gaps.
constexpr int MidDemoSleep = 21;
constexpr int PolkaSleeps = 2 * 53;

zelbrin::midi::SystemServicesOptions withSynthOnJack(bool onJack) {
    zelbrin::midi::SystemServicesOptions options = jackOnly();
    if (onJack) {
        options.synth.offline = false;
        options.synth.audioDrivers = {"jack"};
    }
    return options;
}

// The index of the first call after from that matches, calls.size() when none does.
std::size_t findCall(const std::vector<RecordedCall>& calls, std::size_t from,
                     const std::function<bool(const RecordedCall&)>& matches) {
    for (std::size_t i = from; i < calls.size(); ++i)
        if (matches(calls[i])) return i;
    return calls.size();
}

}  // namespace

// Every server here is synchronous, as in the other JACK fault tests.
class JackPeerStallTest : public QObject, private JackWindowFixture {
    Q_OBJECT

private:
    // The server with two peers, each taking connections.
    void startServer() {
        server = std::make_unique<DummyJackServer>(64, true);
        QVERIFY2(server->ready(), server->log().c_str());
        peerA = &server->startClient({"jack_midi_dump", "peer-a"}, "peer-a.log");
        peerB = &server->startClient({"jack_midi_dump", "peer-b"}, "peer-b.log");
        QVERIFY(takesConnections(PeerA));
        QVERIFY(takesConnections(PeerB));
    }
    // Lets the server answer again and waits until every call given up on has finished
    // (each frees what it held as it ends).
    void resumeServer() {
        server->resume();
        QVERIFY2(waitFor([] { return !zelbrin::midi::abandonedBlockedCalls(); }, 5s),
                 "calls given up on are still blocked once the server answers");
    }
    // The program's exit as main runs it, the window's exit and then the services' end;
    // sets took to the time of both.
    void exitTheProgram(Clock::duration& took) {
        QSignalSpy ended(window.get(), &MainWindow::ended);
        const auto started = Clock::now();
        window->onExitClick();
        const auto windowTook = Clock::now() - started;
        window.reset();
        observed.reset();
        const auto servicesStarted = Clock::now();
        services.reset();
        took = windowTook + (Clock::now() - servicesStarted);
        QCOMPARE(ended.count(), 1);
    }
    // The calls that failed, for a failure message.
    QString failuresText() const {
        QStringList out;
        for (const RecordedCall& call : observed->failures()) out << QString::fromStdString(call.toString());
        return out.join(QStringLiteral("; ")) + QStringLiteral("; boxes: ") +
               texts(presenter.boxes).join(QStringLiteral(" | "));
    }
    // The notes left sounding at peer A, for the test's output.
    QString leftAtPeerA() const {
        const QStringList left = notesLeftSounding(dumpedEvents(*peerA));
        return left.isEmpty() ? QStringLiteral("none") : left.join(QStringLiteral(", "));
    }

    std::unique_ptr<DummyJackServer> server;
    ChildProcess* peerA = nullptr;
    ChildProcess* peerB = nullptr;
    std::unique_ptr<SystemMidiServices> services;

private slots:
    void cleanup() {
        resetWindow();
        services.reset();
        if (server != nullptr) {
            server->resume();
            waitFor([] { return !zelbrin::midi::abandonedBlockedCalls(); }, 5s);
        }
        server.reset();
    }

    // Faults guarded: a demo that goes on sending to the port of a peer that has gone,
    // or floods the user with a box for each of its later sends; a failing send with no
    // box or one that does not name the cause; a window whose keys stick or whose Demo
    // menu stays hidden afterwards; a gone peer's port that keeps the next one from
    // playing. The peer either closes its client or dies.
    void aPeerExitingUnderADemoEndsItWithOneBoxAndAnotherPortPlays_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("the peer closes its client (SIGINT)") << SIGINT;
        QTest::newRow("the peer is killed (SIGKILL)") << SIGKILL;
    }
    void aPeerExitingUnderADemoEndsItWithOneBoxAndAnotherPortPlays() {
        QFETCH(int, signal);
        startServer();
        if (QTest::currentTestFailed()) return;
        services = std::make_unique<SystemMidiServices>(jackOnly());
        startPlayingOn(*services, PeerA);
        if (QTest::currentTestFailed()) return;

        // The server's own list, read without activating: a monitor leaves out a port as
        // soon as it is told unregistered, which a synchronous server tells of a killed
        // client before it waits out that client's cycle and drops it.
        const std::unique_ptr<jack_client_t, int (*)(jack_client_t*)> lister(
            jack_client_open("peer lister", JackNoStartServer, nullptr), jack_client_close);
        QVERIFY(lister != nullptr);
        std::size_t callsBeforeExit = 0;
        bool portGone = false;
        Clock::duration dropped{};
        sleeper.onSleep = [&](int n) {
            if (n != MidDemoSleep) return;
            std::this_thread::sleep_for(20ms);  // what was sent has reached the peer
            callsBeforeExit = observed->calls().size();
            const auto stopped = Clock::now();
            peerA->stop(signal);
            // A synchronous server waits for a killed client's cycle until its time-out
            // (5 s) before it drops the client.
            portGone = waitFor([&] { return jack_port_by_name(lister.get(), PeerA) == nullptr; }, 10s);
            dropped = Clock::now() - stopped;
        };
        const auto started = Clock::now();
        window->mnuPolka()->trigger();
        const auto played = Clock::now() - started - dropped;
        QVERIFY(portGone);
        QVERIFY2(sleeper.count < PolkaSleeps, qPrintable(QString::number(sleeper.count)));
        verifyDemoEnded();
        if (QTest::currentTestFailed()) return;
        QVERIFY(played < 5s);

        // Before the exit everything went through and reached the peer.
        const std::vector<RecordedCall> calls = observed->calls();
        QStringList beforeExit;
        for (std::size_t i = 0; i < callsBeforeExit; ++i) {
            QCOMPARE(calls[i].result, MidiResult{0});
            beforeExit << dumpText(calls[i].message);
        }
        const QStringList received = dumpedEvents(*peerA);
        QCOMPARE(received, QStringList({"b0 00 00", "c0 00"}) + beforeExit);
        // The first refusal is the demo's last send, and its one box names the cause.
        QVERIFY(calls.size() > callsBeforeExit);
        QCOMPARE(calls.back().call, ServiceCall::ShortMsg);
        QCOMPARE(calls.back().result, result::PeerGone);
        QCOMPARE(observed->failures().size(), std::size_t{1});
        const std::string gone = observed->errorText(result::PeerGone);
        QVERIFY2(gone.find("program behind this MIDI port has closed it") != std::string::npos, gone.c_str());
        QCOMPARE(presenter.boxes, std::vector<std::string>{gone});
        qInfo(
            "Polka, the peer gone at step 11 (its port gone after %lld ms): played %lld ms besides; %zu "
            "sends taken after the peer went, 1 refused, 0 after it; 1 box; notes left sounding at the "
            "gone peer: %s",
            millisecondsOf(dropped), millisecondsOf(played), calls.size() - 1 - callsBeforeExit,
            qPrintable(notesLeftSounding(received).join(QStringLiteral(", "))));

        // A key played by hand on that port shows the refusal of each of its sends.
        presenter.boxes.clear();
        observed->clearCalls();
        playKeyZero();
        QCOMPARE(sentWords(), (QStringList{"90 35 7f", "90 35 00"}));
        QCOMPARE(presenter.boxes, std::vector<std::string>(2, gone));
        QCOMPARE(keysShownPressed(*window), 0);

        // Another port then plays with no box.
        presenter.boxes.clear();
        observed->clearCalls();
        chooseDevice(PeerB);
        playKeyZero();
        QVERIFY2(observed->failures().empty(), qPrintable(failuresText()));
        QVERIFY(presenter.boxes.empty());
        const QStringList expected{"b0 00 00", "c0 00", "90 35 7f", "90 35 00"};
        QCOMPARE(awaitEvents(*peerB, expected.size()), expected);
        QCOMPARE(zelbrinPorts(), QStringList{"Zelbrin:out -> peer-b:input"});
        exitNormally();
        QVERIFY(waitFor([] { return zelbrinPorts() == QStringList{"Zelbrin:out"}; }, 2s));
    }

    // Faults guarded: an Exit chosen while a demo plays on a stalled server that hangs,
    // or takes more than a second, in the window's exit or in the services' end after
    // it (the built-in synthesizer's JACK output waits on the same server); a box or a
    // send after the exit began; a client of ours left at the server, or a call given up
    // on that crashes the process, once the server answers again.
    void anExitOnAServerStalledUnderADemoEndsWithinASecond_data() {
        QTest::addColumn<bool>("synthOnJack");
        QTest::newRow("the synthesizer offline") << false;
        QTest::newRow("the synthesizer playing to JACK") << true;
    }
    void anExitOnAServerStalledUnderADemoEndsWithinASecond() {
        QFETCH(bool, synthOnJack);
        startServer();
        if (QTest::currentTestFailed()) return;
        services = std::make_unique<SystemMidiServices>(withSynthOnJack(synthOnJack));
        if (synthOnJack) {
            QCOMPARE(services->synth().open(), result::NoError);
            QCOMPARE(services->synth().audioDriver(), std::string("jack"));
            if (!services->synth().waitUntilReady(10s)) QSKIP("no General MIDI SoundFont installed");
        }
        startPlayingOn(*services, PeerA);
        if (QTest::currentTestFailed()) return;

        QMenuBar* bar = window->menuBar();
        std::optional<Clock::time_point> clicked;
        std::optional<Clock::time_point> ended;
        connect(window.get(), &MainWindow::ended, this, [&] { ended = Clock::now(); });
        std::size_t callsBeforeStall = 0;
        sleeper.onSleep = [&](int n) {
            if (n != MidDemoSleep) return;
            std::this_thread::sleep_for(20ms);  // what was sent has reached the peer
            callsBeforeStall = observed->calls().size();
            server->pause();
            postClick(bar, bar->actionGeometry(window->mnuexit()).center());
            sleeper.skipThisSleep = true;
            clicked = Clock::now();
        };
        window->mnuPolka()->trigger();
        QVERIFY(clicked.has_value());
        QVERIFY2(ended.has_value(), "the Exit did not end the window");
        QVERIFY(presenter.boxes.empty());
        QVERIFY(sleeper.count < PolkaSleeps);
        // The exit's close of the port is the last call: the note-offs it owes go first.
        const std::vector<RecordedCall> calls = observed->calls();
        QCOMPARE(calls.back().call, ServiceCall::Close);
        const std::size_t noteOffs = calls.size() - 1 - callsBeforeStall;
        for (std::size_t i = callsBeforeStall; i + 1 < calls.size(); ++i)
            QVERIFY2(calls[i].call == ServiceCall::ShortMsg && (calls[i].message & 0xFF0000) == 0,
                     calls[i].toString().c_str());

        window.reset();
        observed.reset();
        const auto servicesStarted = Clock::now();
        services.reset();
        const auto servicesTook = Clock::now() - servicesStarted;
        const auto exitTook = (*ended - *clicked) + servicesTook;
        qInfo(
            "Exit on a stalled server, Polka playing (%s): %lld ms (the window %lld ms, the services %lld "
            "ms)",
            synthOnJack ? "synthesizer on JACK" : "synthesizer offline", millisecondsOf(exitTook),
            millisecondsOf(*ended - *clicked), millisecondsOf(servicesTook));
        QVERIFY2(exitTook <= Allowed, qPrintable(QString::number(millisecondsOf(exitTook))));

        resumeServer();
        QVERIFY2(waitFor([] { return zelbrinClients().isEmpty(); }, 5s),
                 qPrintable(zelbrinClients().join(QStringLiteral(", "))));
        qInfo("  %zu note-offs sent at the exit; notes left sounding at the peer once the server answers: %s",
              noteOffs, qPrintable(leftAtPeerA()));
    }

    // Faults guarded: a device switch under a demo on a stalled server that hangs or
    // takes more than a second; one to another JACK port with no box or one that does
    // not name the cause; a demo that then goes on sending to no device, or stops on the
    // synthesizer that works; a window that cannot play on a port once the server
    // answers again; a client of ours left at the server.
    void aSwitchOnAServerStalledUnderADemoEndsWithinASecond_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("demoGoesOn");
        QTest::newRow("to the built-in synthesizer")
            << QString::fromLatin1(SystemMidiServices::SynthName) << true;
        QTest::newRow("to another JACK port") << QString::fromLatin1(PeerB) << false;
    }
    void aSwitchOnAServerStalledUnderADemoEndsWithinASecond() {
        QFETCH(QString, target);
        QFETCH(bool, demoGoesOn);
        startServer();
        if (QTest::currentTestFailed()) return;
        services = std::make_unique<SystemMidiServices>(jackOnly());
        startPlayingOn(*services, PeerA);
        if (QTest::currentTestFailed()) return;
        QListWidget* devices = listOf(*window, "List1");
        const int row = deviceRow(target.toStdString());
        QVERIFY(row >= 0);

        std::optional<Clock::time_point> clicked;
        std::optional<Clock::time_point> switched;
        // After the window's own handler, which was connected first.
        connect(static_cast<zelbrin::ui::ChoiceList*>(devices), &zelbrin::ui::ChoiceList::choiceClick, this,
                [&] {
                    if (clicked && !switched) switched = Clock::now();
                });
        std::size_t callsBeforeStall = 0;
        sleeper.onSleep = [&](int n) {
            if (n != MidDemoSleep) return;
            std::this_thread::sleep_for(20ms);  // what was sent has reached the peer
            callsBeforeStall = observed->calls().size();
            server->pause();
            devices->scrollToItem(devices->item(row));
            postClick(devices->viewport(), devices->visualItemRect(devices->item(row)).center());
            sleeper.skipThisSleep = true;
            clicked = Clock::now();
        };
        window->mnuPolka()->trigger();
        QVERIFY(clicked.has_value());
        QVERIFY2(switched.has_value(), "the click on the device list was not handled");
        const auto switchTook = *switched - *clicked;
        verifyDemoEnded();
        if (QTest::currentTestFailed()) return;

        const std::vector<RecordedCall> calls = observed->calls();
        const std::size_t closed = findCall(
            calls, callsBeforeStall, [](const RecordedCall& c) { return c.call == ServiceCall::Close; });
        QVERIFY(closed < calls.size());
        QCOMPARE(calls[closed].result, MidiResult{0});
        const std::size_t opened = closed + 1;
        QVERIFY(opened < calls.size());
        QCOMPARE(calls[opened].call, ServiceCall::Open);
        std::size_t sendsAfter = 0;
        for (std::size_t i = opened + 1; i < calls.size(); ++i)
            sendsAfter += calls[i].call == ServiceCall::ShortMsg;
        if (demoGoesOn) {
            // The synthesizer takes the rest of the tune.
            QCOMPARE(sleeper.count, PolkaSleeps);
            QCOMPARE(calls[opened].result, MidiResult{0});
            QVERIFY2(observed->failures().empty(), qPrintable(failuresText()));
            QVERIFY(presenter.boxes.empty());
        } else {
            // No device: the choice's bank select is the demo's first refused send.
            const std::string noDevice = observed->errorText(result::InvalidHandle);
            const std::string stalled = observed->errorText(result::ServerNotResponding);
            QVERIFY2(stalled.find("does not answer") != std::string::npos, stalled.c_str());
            QCOMPARE(calls[opened].result, result::ServerNotResponding);
            QCOMPARE(presenter.boxes, (std::vector<std::string>{stalled, noDevice}));
            QCOMPARE(calls.back().result, result::InvalidHandle);
            QCOMPARE(sendsAfter, std::size_t{1});
            QVERIFY(sleeper.count < PolkaSleeps);
        }
        qInfo("Switch %s on a stalled server, Polka playing: %lld ms; %zu boxes; %zu sends after it",
              qPrintable(target), millisecondsOf(switchTook), presenter.boxes.size(), sendsAfter);
        QVERIFY2(switchTook <= Allowed, qPrintable(QString::number(millisecondsOf(switchTook))));

        resumeServer();
        if (QTest::currentTestFailed()) return;
        qInfo("  notes left sounding at the port switched away from once the server answers: %s",
              qPrintable(leftAtPeerA()));
        // Once the server answers, a port plays again.
        presenter.boxes.clear();
        observed->clearCalls();
        chooseDevice(PeerB);
        playKeyZero();
        QVERIFY2(observed->failures().empty(), qPrintable(failuresText()));
        QVERIFY(presenter.boxes.empty());
        const QStringList expected{"b0 00 00", "c0 00", "90 35 7f", "90 35 00"};
        QVERIFY2(eventsDiffer(awaitEvents(*peerB, expected.size()), expected).isEmpty(),
                 qPrintable(eventsDiffer(dumpedEvents(*peerB), expected) + overruns(*server)));
        QCOMPARE(zelbrinPorts(), QStringList{"Zelbrin:out -> peer-b:input"});
        exitNormally();
        QVERIFY2(waitFor([] { return zelbrinPorts() == QStringList{"Zelbrin:out"}; }, 2s),
                 qPrintable(zelbrinPorts().join(QStringLiteral(", "))));
    }

    // Faults guarded: a start-up on a stalled server that hangs, or that shows the
    // window without its boxes; JACK ports listed that cannot be reached; an exit of
    // that window that hangs; a client of ours left at the server, or a late connection
    // that crashes the process, once the server answers again. The synthesizer either
    // needs no sound server or has JACK as its only one.
    void aStartUpOnAStalledServerEndsWithBoxesWithinItsBound_data() {
        QTest::addColumn<bool>("synthOnJack");
        QTest::newRow("the synthesizer offline") << false;
        QTest::newRow("the synthesizer with JACK its only sound server") << true;
    }
    void aStartUpOnAStalledServerEndsWithBoxesWithinItsBound() {
        QFETCH(bool, synthOnJack);
        if (synthOnJack &&
            zelbrin::midi::findGeneralMidiSoundFonts(zelbrin::midi::defaultSoundFontDirs()).empty())
            QSKIP("no General MIDI SoundFont installed");
        startServer();
        if (QTest::currentTestFailed()) return;
        server->pause();
        const auto started = Clock::now();
        services = std::make_unique<SystemMidiServices>(withSynthOnJack(synthOnJack));
        startWindow(*services);
        const auto startUpTook = Clock::now() - started;
        QVERIFY(window->isVisible());

        QListWidget* devices = listOf(*window, "List1");
        QStringList entries;
        for (int i = 0; i < devices->count(); ++i) entries << devices->item(i)->text();
        QCOMPARE(entries, (QStringList{SystemMidiServices::MapperName, SystemMidiServices::SynthName}));
        std::vector<std::string> boxes;
        if (synthOnJack) {
            // Port 0 at start-up, then the mapper of entry 0, both the synthesizer: one box
            // for its cause, none for start-up's program change to no device.
            boxes = {observed->errorText(result::NoAudio)};
        }
        QCOMPARE(texts(presenter.boxes), texts(boxes));

        Clock::duration exitTook{};
        exitTheProgram(exitTook);
        QCOMPARE(presenter.boxes.size(), boxes.size());  // the exit shows none
        qInfo("Start-up on a stalled server (%s): %lld ms, %zu boxes; its exit: %lld ms",
              synthOnJack ? "synthesizer on JACK" : "synthesizer offline", millisecondsOf(startUpTook),
              boxes.size(), millisecondsOf(exitTook));
        QVERIFY2(startUpTook <= StartUpAllowed, qPrintable(QString::number(millisecondsOf(startUpTook))));
        QVERIFY2(exitTook <= Allowed, qPrintable(QString::number(millisecondsOf(exitTook))));

        resumeServer();
        QVERIFY2(waitFor([] { return zelbrinClients().isEmpty(); }, 5s),
                 qPrintable(zelbrinClients().join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(JackPeerStallTest)
#include "jack_peer_stall_test.moc"
