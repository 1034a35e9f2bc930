// SPDX-License-Identifier: GPL-3.0-or-later
// Faults met on a real JACK server (dummy driver), with jack_midi_dump as the receiving
// program and the real system services under the real main window (offscreen): the
// server dying under a playing demo, device switches under a demo, a port gone between
// the list and the choice, a built-in synthesizer that cannot play, and long runs of
// switches between two ports.
// The error presenter records each box, which counts as the box dismissed.
#include <jack/jack.h>

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "backends/system/jack/jack_monitor.h"
#include "backends/system/ports/rtmidi_ports.h"
#include "backends/system/system_midi_services.h"
#include "child_process.h"
#include "fault_support.h"
#include "jack_window_fixture.h"
#include "midi/services/result_codes.h"
#include "support/posted_click.h"
#include "ui/choice_list.h"
#include "ui/main_window.h"

using namespace std::chrono_literals;
using namespace zelbrin::testing;
using zelbrin::midi::MidiResult;
using zelbrin::midi::ServiceCall;
using zelbrin::ui::MainWindow;
namespace result = zelbrin::midi::result;

// Every server here is synchronous: on a loaded machine a client is late now and then,
// and an asynchronous server would then drop that cycle's MIDI at the peer, which is no
// fault of the program's.
class JackFaultsTest : public QObject, private JackWindowFixture {
    Q_OBJECT

private slots:
    void cleanup() { resetWindow(); }

    // Faults guarded: a demo that hangs or crashes when the server of its port dies under
    // it, or that floods the user with a box for each of its later sends (the close box
    // and the help label unanswered meanwhile); a failing send with no box; anything sent
    // to the dead port after its first refusal; a window whose lists or keys crash or
    // stick afterwards; an exit that does not run. The server is stopped as it stops
    // when it is shut down (SIGTERM) in the middle of Polka.
    void serverDyingUnderADemoEndsItWithOneBoxAndTheWindowGoesOn() {
        DummyJackServer server(64, true);
        QVERIFY2(server.ready(), server.log().c_str());
        ChildProcess& dump = server.startClient({"jack_midi_dump"}, "dump.log");
        QVERIFY(takesConnections("midi-monitor:input"));
        zelbrin::midi::SystemMidiServices services(jackOnly());
        startPlayingOn(services, "midi-monitor:input");
        if (QTest::currentTestFailed()) return;

        // Stopped at the 21st sleep, during the 11th of Polka's 53 steps.
        const std::shared_ptr<zelbrin::midi::JackMonitor> watcher =
            zelbrin::midi::JackMonitor::connect("watcher");
        QVERIFY(watcher != nullptr);
        std::size_t callsBeforeKill = 0;
        bool watcherHeard = false;
        sleeper.onSleep = [&](int n) {
            if (n != 21) return;
            std::this_thread::sleep_for(20ms);  // what was sent has reached the peer
            callsBeforeKill = observed->calls().size();
            server.kill();
            watcherHeard = waitFor([&] { return watcher->serverGone(); }, 5s);
        };
        const auto started = std::chrono::steady_clock::now();
        window->mnuPolka()->trigger();
        const auto played = std::chrono::steady_clock::now() - started;
        QVERIFY(watcherHeard);

        // Ended at the first refused send, and put back as after any demo.
        QVERIFY2(sleeper.count < 2 * 53, qPrintable(QString::number(sleeper.count)));
        QVERIFY(!window->piano().DemoPlaying());
        QVERIFY(window->mnuDemo()->menuAction()->isVisible());
        QVERIFY(window->mnuDemo()->menuAction()->isEnabled());
        QCOMPARE(window->helpCaption(), MainWindow::defaultHelpText());
        QCOMPARE(keysShownPressed(*window), 0);
        QVERIFY(played < 5s);

        // Before the kill everything went through and reached the peer.
        const std::vector<zelbrin::midi::RecordedCall> calls = observed->calls();
        QStringList beforeKill;
        for (std::size_t i = 0; i < callsBeforeKill; ++i) {
            QCOMPARE(calls[i].result, MidiResult{0});
            beforeKill << dumpText(calls[i].message);
        }
        QCOMPARE(dumpedEvents(dump), QStringList({"b0 00 00", "c0 00"}) + beforeKill);
        // The first refusal is the demo's last send, and its one box.
        QVERIFY(!calls.empty());
        QCOMPARE(calls.back().call, ServiceCall::ShortMsg);
        QCOMPARE(calls.back().result, result::ServerGone);
        QCOMPARE(observed->failures().size(), std::size_t{1});
        const std::string gone = observed->errorText(result::ServerGone);
        QCOMPARE(presenter.boxes, std::vector<std::string>{gone});
        qInfo(
            "Polka with the server killed at step 11: ended after %lld ms, %zu sends taken after the kill, "
            "1 refused, 1 box",
            static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(played).count()),
            calls.size() - 1 - callsBeforeKill);

        // The dead port once more: its cause, then the program change refused with no device.
        presenter.boxes.clear();
        chooseDevice("midi-monitor:input");
        const std::string noDevice = observed->errorText(result::InvalidHandle);
        QCOMPARE(texts(presenter.boxes),
                 (QStringList{QString::fromStdString(observed->errorText(result::DeviceGone)),
                              QString::fromStdString(noDevice), QString::fromStdString(noDevice)}));
        QVERIFY(observed->openHandles().empty());
        presenter.boxes.clear();
        playKeyZero();
        QCOMPARE(presenter.boxes, std::vector<std::string>(2, noDevice));
        QCOMPARE(keysShownPressed(*window), 0);

        // Another entry then plays with no box.
        presenter.boxes.clear();
        observed->clearCalls();
        chooseDevice(zelbrin::midi::SystemMidiServices::SynthName);
        playKeyZero();
        clickRow(listOf(*window, "lst_sound_list"), 21);
        QCOMPARE(sentWords(),
                 (QStringList{"b0 00 00", "c0 00", "90 35 7f", "90 35 00", "b0 00 00", "c0 15"}));
        QVERIFY(observed->failures().empty());
        QVERIFY(presenter.boxes.empty());
        exitNormally();
    }

    // Fault guarded: the note-offs a demo sends just before a device switch lost with the
    // port they went to (its notes would sound on), or any other message lost on either
    // port. Polka switches between the two ports at every second step: each switch is
    // clicked during a step and handled in the pump right after the next step's
    // note-offs, with no gap between, as most of the score's steps have none.
    void switchesInsideADemoLoseNoMessageOnEitherPort() {
        DummyJackServer server(64, true);
        QVERIFY2(server.ready(), server.log().c_str());
        ChildProcess& peerA = server.startClient({"jack_midi_dump", "peer-a"}, "peer-a.log");
        ChildProcess& peerB = server.startClient({"jack_midi_dump", "peer-b"}, "peer-b.log");
        QVERIFY(takesConnections("peer-a:input"));
        QVERIFY(takesConnections("peer-b:input"));
        zelbrin::midi::SystemMidiServices services(jackOnly());
        start(services);
        observed->clearCalls();
        chooseDevice("peer-a:input");
        QListWidget* devices = listOf(*window, "List1");
        const int rows[] = {deviceRow("peer-b:input"), deviceRow("peer-a:input")};

        // Even sleeps are the steps' gaps, after their note-offs.
        int switches = 0;
        sleeper.onSleep = [&](int n) {
            if (n % 4 != 0) return;
            const int row = rows[switches++ % 2];
            devices->scrollToItem(devices->item(row));
            postClick(devices->viewport(), devices->visualItemRect(devices->item(row)).center());
            sleeper.skipThisSleep = true;
        };
        window->mnuPolka()->trigger();
        QCOMPARE(sleeper.count, 2 * 53);
        QCOMPARE(observed->count(ServiceCall::Open), std::size_t(1 + switches));

        // Each message as it went out, to the port of its handle.
        std::map<zelbrin::midi::MidiOutHandle, std::uint32_t> deviceOf;
        std::map<std::uint32_t, QStringList> expected;
        for (const auto& call : observed->calls()) {
            if (call.call == ServiceCall::Open) deviceOf[call.handle] = call.deviceId;
            if (call.call == ServiceCall::ShortMsg)
                expected[deviceOf.at(call.handle)] << dumpText(call.message);
        }
        QCOMPARE(expected.size(), std::size_t{2});
        const zelbrin::ui::ListDeviceControl entries(*devices);
        const QStringList& toA = expected[static_cast<std::uint32_t>(entries.ItemData(rows[1]))];
        const QStringList& toB = expected[static_cast<std::uint32_t>(entries.ItemData(rows[0]))];
        QVERIFY2(eventsDiffer(awaitEvents(peerA, toA.size()), toA).isEmpty(),
                 qPrintable(eventsDiffer(dumpedEvents(peerA), toA) + overruns(server)));
        QVERIFY2(eventsDiffer(awaitEvents(peerB, toB.size()), toB).isEmpty(),
                 qPrintable(eventsDiffer(dumpedEvents(peerB), toB) + overruns(server)));
        QVERIFY(presenter.boxes.empty());
        exitNormally();
    }

    // Faults guarded: a port that went away after the list was read giving no box, an
    // unclear one, or a client, port, thread or file of ours left behind by the failed
    // open; and a window that cannot then play on another port.
    void aPortGoneSinceTheListWasReadShowsItsCauseAndAnotherPlays() {
        DummyJackServer server(64, true);
        QVERIFY2(server.ready(), server.log().c_str());
        ChildProcess& peerA = server.startClient({"jack_midi_dump", "peer-a"}, "peer-a.log");
        ChildProcess& peerB = server.startClient({"jack_midi_dump", "peer-b"}, "peer-b.log");
        QVERIFY(takesConnections("peer-a:input"));
        QVERIFY(takesConnections("peer-b:input"));
        zelbrin::midi::SystemMidiServices services(jackOnly());
        start(services);
        QVERIFY(deviceRow("peer-a:input") >= 0);
        QVERIFY(presenter.boxes.empty());
        const std::size_t files = zelbrin::testing::openFileCount();
        const std::set<std::string> filesBefore = zelbrin::testing::openFiles();
        const std::size_t threads = zelbrin::testing::threadCount();

        peerA.stop(SIGINT);
        QVERIFY(waitFor(
            [] {
                return !zelbrin::midi::RtMidiPorts("Zelbrin probe", false, true)
                            .present({zelbrin::midi::PortSystem::Jack, "peer-a:input"});
            },
            5s));
        chooseDevice("peer-a:input");
        const std::string noDevice = observed->errorText(result::InvalidHandle);
        QCOMPARE(texts(presenter.boxes),
                 (QStringList{QString::fromStdString(observed->errorText(result::DeviceGone)),
                              QString::fromStdString(noDevice), QString::fromStdString(noDevice)}));
        QVERIFY(presenter.boxes.front().find("has gone since the device list was read") != std::string::npos);
        QVERIFY(observed->openHandles().empty());
        QCOMPARE(zelbrinPorts(), QStringList{"Zelbrin:out"});
        QCOMPARE(zelbrinClients(), OneClientAndItsMonitor);
        QVERIFY2(waitFor([&] { return zelbrin::testing::openFileCount() <= files; }, 2s),
                 qPrintable(QStringLiteral("%1 files open, %2 before; new: %3")
                                .arg(zelbrin::testing::openFileCount())
                                .arg(files)
                                .arg(QString::fromStdString(zelbrin::testing::filesOpenedSince(
                                    filesBefore, zelbrin::testing::openFiles())))));
        QVERIFY2(
            waitFor([&] { return zelbrin::testing::threadCount() <= threads; }, 2s),
            qPrintable(
                QStringLiteral("%1 threads, %2 before").arg(zelbrin::testing::threadCount()).arg(threads)));

        presenter.boxes.clear();
        chooseDevice("peer-b:input");
        playKeyZero();
        QVERIFY(presenter.boxes.empty());
        const QStringList expected{"b0 00 00", "c0 00", "90 35 7f", "90 35 00"};
        QCOMPARE(awaitEvents(peerB, expected.size()), expected);
        QCOMPARE(zelbrinPorts(), QStringList{"Zelbrin:out -> peer-b:input"});
        exitNormally();
        QVERIFY(waitFor([] { return zelbrinPorts() == QStringList{"Zelbrin:out"}; }, 2s));
    }

    // Faults guarded: a start-up that fails, hangs or shows no clear box when the
    // built-in synthesizer cannot play (port 0 and the mapper both are it), and a window
    // whose lists then do not work or whose JACK port then does not play. The failures
    // come from the services' own options, not from the user's settings.
    void aSynthesizerThatCannotPlayIsReportedAndAJackPortStillPlays_data() {
        QTest::addColumn<bool>("noAudio");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no audio output") << true << "has no audio output";
        QTest::newRow("no SoundFont") << false << "found no General MIDI SoundFont";
    }
    void aSynthesizerThatCannotPlayIsReportedAndAJackPortStillPlays() {
        QFETCH(bool, noAudio);
        QFETCH(QString, cause);
        DummyJackServer server(64, true);
        QVERIFY2(server.ready(), server.log().c_str());
        ChildProcess& dump = server.startClient({"jack_midi_dump"}, "dump.log");
        QVERIFY(takesConnections("midi-monitor:input"));
        const std::filesystem::path emptyFolder =
            std::filesystem::temp_directory_path() / (server.name() + "-no-soundfonts");
        std::filesystem::create_directories(emptyFolder);
        zelbrin::midi::SystemServicesOptions options = jackOnly();
        if (noAudio) {
            options.synth.offline = false;
            options.synth.audioDrivers = {"no-such-driver"};  // a driver FluidSynth lacks never opens
        } else {
            options.synth.soundFontDirs = {emptyFolder};
        }
        zelbrin::midi::SystemMidiServices services(options);
        const auto started = std::chrono::steady_clock::now();
        start(services);
        const auto startUp = std::chrono::steady_clock::now() - started;
        std::filesystem::remove_all(emptyFolder);

        // Port 0 at start-up, then the mapper of entry 0, both the synthesizer: one box for
        // its cause, and none for start-up's program change to no device (there were six).
        const std::string failed = observed->errorText(noAudio ? result::NoAudio : result::NoSoundFont);
        const std::string noDevice = observed->errorText(result::InvalidHandle);
        QVERIFY2(QString::fromStdString(failed).contains(cause), failed.c_str());
        QCOMPARE(presenter.boxes, (std::vector<std::string>{failed}));
        QVERIFY(window->isVisible());
        QVERIFY(startUp < 5s);

        // The instrument list answers (with no device, its messages are refused).
        presenter.boxes.clear();
        clickRow(listOf(*window, "lst_sound_list"), 5);
        QCOMPARE(presenter.boxes, std::vector<std::string>(2, noDevice));

        presenter.boxes.clear();
        chooseDevice("midi-monitor:input");
        playKeyZero();
        clickRow(listOf(*window, "lst_sound_list"), 105);
        QVERIFY(presenter.boxes.empty());
        const QStringList expected{"b0 00 00", "c0 05", "90 35 7f", "90 35 00", "b0 00 00", "c0 69"};
        QCOMPARE(awaitEvents(dump, expected.size()), expected);
        exitNormally();
    }

    // Faults guarded: a JACK client or port left behind by one of many switches (the
    // real services' open ports, seen at the server), threads or files that grow with
    // them, a message sent just before a switch lost with the port it went to, one lost
    // in a long run of program changes, and held keys whose notes go on sounding on the
    // port they were started on once it is switched away from, or that stick.
    void manySwitchesBetweenTwoPortsLeaveOnePortAndLoseNothing() {
        DummyJackServer server(64, true);
        QVERIFY2(server.ready(), server.log().c_str());
        ChildProcess& peerA = server.startClient({"jack_midi_dump", "peer-a"}, "peer-a.log");
        ChildProcess& peerB = server.startClient({"jack_midi_dump", "peer-b"}, "peer-b.log");
        QVERIFY(takesConnections("peer-a:input"));
        QVERIFY(takesConnections("peer-b:input"));
        zelbrin::midi::SystemMidiServices services(jackOnly());
        start(services);
        const int rowA = deviceRow("peer-a:input");
        const int rowB = deviceRow("peer-b:input");
        QListWidget* devices = listOf(*window, "List1");
        QListWidget* sounds = listOf(*window, "lst_sound_list");

        clickRow(devices, rowA);
        window->focusFirstKey();
        const Qt::Key held[] = {Qt::Key_Q, Qt::Key_W, Qt::Key_E};  // notes 53, 55, 57
        for (Qt::Key k : held) QTest::keyPress(keyOf(*window, 0), k);
        QStringList expectedA{"b0 00 00", "c0 00", "90 35 7f", "90 37 7f", "90 39 7f"};
        const QStringList heldOff{"90 35 00", "90 37 00", "90 39 00"};
        QStringList expectedB;

        constexpr int Switches = 200;
        constexpr int WarmUp = 10;
        std::size_t files = 0;
        std::size_t threads = 0;
        const auto started = std::chrono::steady_clock::now();
        // Before each switch an instrument, so that each switch's messages differ and
        // the old device's last message goes out just before it is closed.
        for (int i = 1; i <= Switches; ++i) {
            const bool toB = i % 2 == 1;
            const QString program = QStringLiteral("c0 %1").arg(i % 128, 2, 16, QLatin1Char('0'));
            clickRow(sounds, i % 128);
            (toB ? expectedA : expectedB) << "b0 00 00" << program;
            // The held notes sound on A alone, so the first switch away turns them off there.
            if (i == 1) expectedA << heldOff;
            clickRow(devices, toB ? rowB : rowA);
            (toB ? expectedB : expectedA) << "b0 00 00" << program;
            if (i == WarmUp) {
                files = zelbrin::testing::openFileCount();
                threads = zelbrin::testing::threadCount();
            }
        }
        const auto switching = std::chrono::steady_clock::now() - started;
        QVERIFY2(observed->failures().empty(), qPrintable(failedCalls(*observed)));
        QCOMPARE(keysShownPressed(*window), 3);
        QCOMPARE(observed->openHandles().size(), std::size_t{1});
        QCOMPARE(zelbrinPorts(), QStringList{"Zelbrin:out -> peer-a:input"});
        QCOMPARE(zelbrinClients(), OneClientAndItsMonitor);
        QVERIFY2(waitFor([&] { return zelbrin::testing::openFileCount() <= files; }, 2s),
                 qPrintable(QStringLiteral("%1 files open, %2 after %3 switches")
                                .arg(zelbrin::testing::openFileCount())
                                .arg(files)
                                .arg(WarmUp)));
        QVERIFY2(waitFor([&] { return zelbrin::testing::threadCount() <= threads; }, 2s),
                 qPrintable(QStringLiteral("%1 threads, %2 after %3 switches")
                                .arg(zelbrin::testing::threadCount())
                                .arg(threads)
                                .arg(WarmUp)));

        for (Qt::Key k : held) QTest::keyRelease(keyOf(*window, 0), k);
        QCOMPARE(keysShownPressed(*window), 0);
        expectedA << heldOff;
        QVERIFY2(eventsDiffer(awaitEvents(peerB, expectedB.size()), expectedB).isEmpty(),
                 qPrintable(eventsDiffer(dumpedEvents(peerB), expectedB) + overruns(server)));
        QVERIFY2(eventsDiffer(awaitEvents(peerA, expectedA.size()), expectedA).isEmpty(),
                 qPrintable(eventsDiffer(dumpedEvents(peerA), expectedA) + overruns(server)));

        // Program changes in quick succession, 2 ms apart.
        constexpr int ProgramChanges = 1000;
        for (int i = 1; i <= ProgramChanges; ++i) {
            const int program = (i * 37) % 128;
            clickRow(sounds, program);
            expectedA << "b0 00 00" << QStringLiteral("c0 %1").arg(program, 2, 16, QLatin1Char('0'));
            std::this_thread::sleep_for(2ms);
        }
        QVERIFY2(eventsDiffer(awaitEvents(peerA, expectedA.size()), expectedA).isEmpty(),
                 qPrintable(eventsDiffer(dumpedEvents(peerA), expectedA) + overruns(server)));
        QVERIFY(observed->failures().empty());
        QVERIFY(presenter.boxes.empty());
        qInfo(
            "%d switches between two JACK ports: %lld ms", Switches,
            static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(switching).count()));
        exitNormally();
        QVERIFY(waitFor([] { return zelbrinPorts() == QStringList{"Zelbrin:out"}; }, 2s));
    }
};

QTEST_MAIN(JackFaultsTest)
#include "jack_faults_test.moc"
