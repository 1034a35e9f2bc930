// SPDX-License-Identifier: GPL-3.0-or-later
// Device faults that need no MIDI server, on the real main window (offscreen): a device
// that refuses to open, a close that fails, and long runs of device switches with keys
// held and of program changes, on the recording services and on the real built-in
// synthesizer. Run under LeakSanitizer too, which then checks the whole run for leaks.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "backends/system/system_midi_services.h"
#include "fault_support.h"
#include "midi/services/result_codes.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"
#include "ui/main_window.h"

using zelbrin::midi::RecordingMidiServices;
using zelbrin::midi::ServiceCall;
using zelbrin::testing::clickRow;
using zelbrin::testing::keyOf;
using zelbrin::testing::keysShownPressed;
using zelbrin::testing::listOf;
using zelbrin::testing::ObservedServices;
using zelbrin::testing::wordText;
using zelbrin::ui::MainWindow;
namespace result = zelbrin::midi::result;

Q_DECLARE_METATYPE(ServiceCall)

class DeviceFaultsTest : public QObject {
    Q_OBJECT

private:
    void start(zelbrin::midi::MidiServices& target) {
        observed = std::make_unique<ObservedServices>(target);
        window = std::make_unique<MainWindow>(*observed, presenter);
        window->startUp();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        observed->clearCalls();
    }

    // The messages since the last clearCalls, each with the handle it went to.
    QStringList sentTo(zelbrin::midi::MidiOutHandle handle) const {
        QStringList out;
        for (const auto& call : observed->calls()) {
            if (call.call == ServiceCall::ShortMsg && call.handle == handle)
                out << QString::fromStdString(wordText(call.message));
        }
        return out;
    }

    // The texts of the boxes shown, for a failure message.
    QString shownBoxes() const {
        QStringList texts;
        for (const std::string& box : presenter.boxes) texts << QString::fromStdString(box);
        return texts.join(QStringLiteral(" | "));
    }

    zelbrin::midi::MidiOutHandle theOpenHandle() const {
        return observed->openHandles().size() == 1 ? *observed->openHandles().begin() : 0;
    }

    RecordingMidiServices recording;
    zelbrin::testing::RecordingPresenter presenter;
    std::unique_ptr<ObservedServices> observed;
    std::unique_ptr<MainWindow> window;

private slots:
    void init() {
        recording.setMapper("MIDI Mapper");
        recording.addPort("Synth");
        recording.addPort("Port B");
    }
    void cleanup() {
        window.reset();
        observed.reset();
        recording = RecordingMidiServices();
        presenter.boxes.clear();
    }

    // Faults guarded: a failing open or close that shows no box or more than its own,
    // a handle left open by it, and a window that then cannot use the next device.
    // A refused open leaves no device, so the choice's program change (bank and program)
    // is refused too, one box per message, as any send with no device open is.
    void aFailingOpenOrCloseShowsItsBoxAndTheNextChoiceWorks_data() {
        QTest::addColumn<ServiceCall>("failing");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("chosenIsOpen");
        QTest::newRow("open refused")
            << ServiceCall::Open << QStringList{"Test error 4", "Test error 5", "Test error 5"} << false;
        QTest::newRow("close fails") << ServiceCall::Close << QStringList{"Test error 4"} << true;
    }
    void aFailingOpenOrCloseShowsItsBoxAndTheNextChoiceWorks() {
        QFETCH(ServiceCall, failing);
        QFETCH(QStringList, boxes);
        QFETCH(bool, chosenIsOpen);
        start(recording);
        QListWidget* devices = listOf(*window, "List1");
        const int portB = zelbrin::testing::rowOf(devices, QStringLiteral("Port B"));
        QCOMPARE(portB, 2);
        recording.failCall(failing, result::Allocated, 1,
                           failing == ServiceCall::Open ? std::optional(1u) : std::nullopt);

        clickRow(devices, portB);
        QStringList shown;
        for (const std::string& box : presenter.boxes) shown << QString::fromStdString(box);
        QCOMPARE(shown, boxes);
        QCOMPARE(recording.openHandles().size(), std::size_t{chosenIsOpen ? 1u : 0u});
        QCOMPARE(observed->openHandles(), recording.openHandles());
        if (chosenIsOpen) QCOMPARE(*recording.deviceOf(theOpenHandle()), 1u);

        presenter.boxes.clear();
        observed->clearCalls();
        clickRow(devices, zelbrin::testing::rowOf(devices, QStringLiteral("Synth")));
        window->focusFirstKey();
        QTest::keyClick(keyOf(*window, 0), Qt::Key_Q);
        QCOMPARE(recording.openHandles().size(), std::size_t{1});
        QCOMPARE(*recording.deviceOf(theOpenHandle()), 0u);
        QCOMPARE(sentTo(theOpenHandle()), (QStringList{"B0 00 00", "C0 00 00", "90 35 7F", "90 35 00"}));
        QVERIFY2(presenter.boxes.empty(), qPrintable(shownBoxes()));
    }

    // Fault guarded: start-up on a synthesizer that cannot start showing six boxes
    // before the window, two naming the cause (port 0's open, then the mapper's, the
    // same synthesizer) and four "No MIDI device is open" for start-up's own bank select
    // and program change to the device that did not open; and a damaged SoundFont's box
    // saying that none was found. Now one box per cause, saying what happened; the
    // user's own sends afterwards show their boxes as ever. Rows: the real system
    // services with no sound server, with a damaged SoundFont alone; the recording
    // services with port 0 failing and the chosen port failing for another cause, or
    // opening.
    void startUpShowsOneBoxPerCause_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("deviceRow");
        QTest::addColumn<QStringList>("boxes");  // the start of each text
        QTest::addColumn<bool>("chosenIsOpen");
        QTest::newRow("no sound server")
            << "no sound server" << 0 << QStringList{"The built-in synthesizer has no audio output"} << false;
        QTest::newRow("a damaged SoundFont alone")
            << "damaged SoundFont" << 0 << QStringList{"The synthesizer's SoundFont is damaged."} << false;
        QTest::newRow("port 0 and the chosen port, two causes")
            << "port 0 and port B fail" << 2 << QStringList{"Test error 65", "Test error 4"} << false;
        QTest::newRow("port 0 fails, the chosen port opens")
            << "port 0 fails" << 2 << QStringList{"Test error 65"} << true;
    }
    void startUpShowsOneBoxPerCause() {
        QFETCH(QString, setting);
        QFETCH(int, deviceRow);
        QFETCH(QStringList, boxes);
        QFETCH(bool, chosenIsOpen);
        // A short folder: the box's 128 bytes hold the whole path.
        QTemporaryDir fonts(QDir::tempPath() + QStringLiteral("/zf-XXXXXX"));
        QVERIFY(fonts.isValid());
        const std::string damaged = fonts.filePath(QStringLiteral("default-GM.sf2")).toStdString();
        std::unique_ptr<zelbrin::midi::SystemMidiServices> system;
        if (setting == "no sound server" || setting == "damaged SoundFont") {
            zelbrin::midi::SystemServicesOptions options;
            options.useAlsa = false;
            options.useJack = false;
            if (setting == "no sound server") {
                // JACK alone, and no JACK server of that name: nothing to play through.
                options.synth.audioDrivers = {"jack"};
                setenv("JACK_DEFAULT_SERVER", ("zelbrin-none-" + std::to_string(getpid())).c_str(), 1);
            } else {
                options.synth.offline = true;
                options.synth.soundFontDirs = {fonts.path().toStdString()};
                // Where a SoundFont is looked for, a file of its name that is none.
                std::ofstream(damaged, std::ios::binary) << "RIFX, not a SoundFont at all";
            }
            system = std::make_unique<zelbrin::midi::SystemMidiServices>(options);
            observed = std::make_unique<ObservedServices>(*system);
        } else {
            recording.failCall(ServiceCall::Open, 65, -1, 0u);
            recording.failCall(ServiceCall::Open, 65, -1, zelbrin::midi::MidiMapperId);
            if (setting == "port 0 and port B fail")
                recording.failCall(ServiceCall::Open, result::Allocated, -1, 1u);
            observed = std::make_unique<ObservedServices>(recording);
        }
        window = std::make_unique<MainWindow>(*observed, presenter);
        window->startUp({deviceRow, 0});
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QCOMPARE(static_cast<qsizetype>(presenter.boxes.size()), boxes.size());
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            QVERIFY2(
                QString::fromStdString(presenter.boxes[static_cast<std::size_t>(i)]).startsWith(boxes[i]),
                qPrintable(shownBoxes()));
        }
        if (setting == "damaged SoundFont")
            QVERIFY2(presenter.boxes[0].find(damaged) != std::string::npos, qPrintable(shownBoxes()));
        QCOMPARE(observed->openHandles().size(), std::size_t{chosenIsOpen ? 1u : 0u});
        if (chosenIsOpen) QCOMPARE(sentTo(theOpenHandle()), (QStringList{"B0 00 00", "C0 00 00"}));

        // The user's own sends after start-up: a key to no device shows its box, as any
        // send with no device open does.
        presenter.boxes.clear();
        window->focusFirstKey();
        QTest::keyPress(keyOf(*window, 0), Qt::Key_Q);
        QCOMPARE(presenter.boxes.size(), std::size_t{chosenIsOpen ? 0u : 1u});
        QTest::keyRelease(keyOf(*window, 0), Qt::Key_Q);
        window.reset();
        observed.reset();
        system.reset();
        unsetenv("JACK_DEFAULT_SERVER");
    }

    // Faults guarded: a handle or port left open by one of many quick switches, a held
    // key that sticks or whose note-off is lost across them, a box or a lost message in
    // a long run of program changes, a device left open at the exit, and (under
    // LeakSanitizer) memory lost on any of these paths. The built-in synthesizer row
    // switches between the mapper and port 0, two handles of one real synthesizer.
    void manySwitchesWithKeysHeldAndManyProgramChangesLeaveOneDevice_data() {
        QTest::addColumn<bool>("realSynth");
        QTest::newRow("recording services") << false;
        QTest::newRow("built-in synthesizer") << true;
    }
    void manySwitchesWithKeysHeldAndManyProgramChangesLeaveOneDevice() {
        QFETCH(bool, realSynth);
        std::unique_ptr<zelbrin::midi::SystemMidiServices> synth;
        if (realSynth) {
            zelbrin::midi::SystemServicesOptions options;
            options.synth.offline = true;  // no sound server here; the synthesizer itself runs
            options.useAlsa = false;
            options.useJack = false;
            synth = std::make_unique<zelbrin::midi::SystemMidiServices>(options);
            if (!synth->synth().soundFont()) QSKIP("no General MIDI SoundFont installed");
            start(*synth);
        } else {
            start(recording);
        }
        QListWidget* devices = listOf(*window, "List1");
        QListWidget* sounds = listOf(*window, "lst_sound_list");
        const int deviceRows = devices->count();
        QVERIFY(deviceRows >= 2);

        window->focusFirstKey();
        const Qt::Key held[] = {Qt::Key_Q, Qt::Key_W, Qt::Key_E};  // keys 0, 2 and 4: notes 53, 55, 57
        for (Qt::Key k : held) QTest::keyPress(keyOf(*window, 0), k);
        QCOMPARE(keysShownPressed(*window), 3);

        constexpr int Switches = 200;
        for (int i = 1; i <= Switches; ++i) clickRow(devices, i % deviceRows);
        QCOMPARE(observed->openHandles().size(), std::size_t{1});
        QCOMPARE(observed->count(ServiceCall::Open), std::size_t{Switches});
        QCOMPARE(observed->count(ServiceCall::Close), std::size_t{Switches});
        QCOMPARE(keysShownPressed(*window), 3);

        const zelbrin::midi::MidiOutHandle last = theOpenHandle();
        observed->clearCalls();
        for (Qt::Key k : held) QTest::keyRelease(keyOf(*window, 0), k);
        QCOMPARE(keysShownPressed(*window), 0);
        QCOMPARE(sentTo(last), (QStringList{"90 35 00", "90 37 00", "90 39 00"}));

        constexpr int ProgramChanges = 1000;
        observed->clearCalls();
        QStringList expected;
        for (int i = 1; i <= ProgramChanges; ++i) {
            const int program = (i * 37) % 128;  // every program, in an order unlike the list's
            clickRow(sounds, program);
            expected << QStringLiteral("B0 00 00")
                     << QStringLiteral("C0 %1 00").arg(program, 2, 16, QLatin1Char('0')).toUpper();
        }
        QCOMPARE(sentTo(last), expected);
        QCOMPARE(observed->openHandles().size(), std::size_t{1});
        QVERIFY(observed->failures().empty());
        QVERIFY2(presenter.boxes.empty(), qPrintable(shownBoxes()));

        QSignalSpy ended(window.get(), &MainWindow::ended);
        window->mnuexit()->trigger();
        QCOMPARE(ended.count(), 1);
        QVERIFY(observed->openHandles().empty());
        if (realSynth) {
            // The real services have no handle of the whole run left open.
            for (zelbrin::midi::MidiOutHandle h : observed->issuedHandles())
                QCOMPARE(synth->shortMsg(h, 0x007F3590), result::InvalidHandle);
        } else {
            QVERIFY(recording.openHandles().empty());
        }
        window.reset();
        observed.reset();
    }
};

QTEST_MAIN(DeviceFaultsTest)
#include "device_faults_test.moc"
