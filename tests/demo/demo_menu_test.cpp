// SPDX-License-Identifier: GPL-3.0-or-later
// The Demo menu on the real main window (offscreen, recording MIDI services): what a
// chosen demo sends, hides and shows, and what the window's other handlers do when their
// events arrive inside the demo's pumps. The sleep is a recorder, so demos run at once;
// the events a user would make during a sleep are posted from it, to be handled by the
// next pump.
#include "ui/demo_menu.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "demo/demo_seams.h"
#include "support/headless_demo.h"
#include "support/message_text.h"
#include "support/posted_click.h"
#include "support/qt_warning_guard.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"
#include "ui/help_label.h"
#include "ui/main_window.h"
#include "ui/piano_key.h"

using zelbrin::midi::RecordingMidiServices;
using zelbrin::midi::ServiceCall;
using zelbrin::testing::messageText;
using zelbrin::ui::MainWindow;
using zelbrin::ui::PianoKey;

namespace {

using zelbrin::testing::ScriptedSleeper;

class FixedRandom : public zelbrin::demo::RandomSource {
public:
    void reseedFromClock() override {}
    float next() override { return draw; }
    float draw = 0.0f;
};

using zelbrin::testing::postClick;

}  // namespace

class DemoMenuTest : public QObject {
    Q_OBJECT

private:
    void start() {
        window = std::make_unique<MainWindow>(services, presenter);
        window->demoMenu().useSleeper(&sleeper);
        window->demoMenu().useRandomSource(&random);
        window->startUp();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        services.clearCalls();
    }
    QStringList sent() const {
        QStringList out;
        for (std::uint32_t word : services.messages()) out << messageText(word);
        return out;
    }
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& m : sent()) n += m.startsWith(prefix) ? 1 : 0;
        return n;
    }
    QAction* demoEntry() const { return window->mnuDemo()->menuAction(); }
    QAction* keysEntry() const { return window->mnuKeys()->menuAction(); }
    QWidget* helpLabel() const {
        return window->findChild<zelbrin::ui::HelpLabel*>(QStringLiteral("lblHelp"));
    }
    PianoKey* key(int k) const { return window->findChild<PianoKey*>(QStringLiteral("key%1").arg(k)); }
    int keysPressed() const {
        int n = 0;
        for (int k = 0; k < 32; ++k) n += key(k)->isChecked() ? 1 : 0;
        return n;
    }

    RecordingMidiServices services;
    zelbrin::testing::RecordingPresenter presenter;
    ScriptedSleeper sleeper;
    FixedRandom random;
    std::unique_ptr<MainWindow> window;

private slots:
    void init() {
        services.setMapper("MIDI Mapper");
        services.addPort("Port");
        sleeper = ScriptedSleeper();
    }
    void cleanup() {
        window.reset();
        services = RecordingMidiServices();
        presenter.boxes.clear();
        presenter.onBox = nullptr;
    }

    // Polka stopped by a click on the help label in its fourth step: the click is
    // handled in that step's next pump, the step finishes, the rest runs through at once.
    void polkaHidesTheMenuAndAHelpLabelClickStopsIt() {
        start();
        bool menuAwayWhilePlaying = true;
        int pressedWhileSounding = 0;
        QString captionWhilePlaying;
        sleeper.onSleep = [&](int n) {
            menuAwayWhilePlaying = menuAwayWhilePlaying && !demoEntry()->isVisible() &&
                                   !demoEntry()->isEnabled() && !keysEntry()->isVisible() &&
                                   !keysEntry()->isEnabled();
            if (n == 1) {
                pressedWhileSounding = keysPressed();
                captionWhilePlaying = window->helpCaption();
            }
            if (n == 7) postClick(helpLabel(), QPoint(20, 20));
        };
        window->mnuPolka()->trigger();

        const QStringList messages = sent();
        QVERIFY(messages.size() >= 2);
        QCOMPARE(messages.mid(0, 2), (QStringList{"B0 00 00", "C0 15 00"}));
        QCOMPARE(messages.mid(2, 4), (QStringList{"90 41 7F", "90 41 00", "90 43 7F", "90 43 00"}));
        QVERIFY(menuAwayWhilePlaying);
        QCOMPARE(pressedWhileSounding, 1);
        QCOMPARE(captionWhilePlaying,
                 QStringLiteral("DEMO: Beer Barrel Polka\n     with Accordian\nCLICK HERE TO STOP DEMO"));
        // Steps 1-4 (two notes, a chord of three, a chord of two) and nothing after.
        QCOMPARE(count("90"), 2 * (1 + 1 + 3 + 2));
        QCOMPARE(sleeper.count, 8);
        QVERIFY(window->DemoStop());
        QVERIFY(!window->piano().DemoPlaying());
        QVERIFY(demoEntry()->isVisible());
        QVERIFY(demoEntry()->isEnabled());
        QVERIFY(keysEntry()->isVisible() && keysEntry()->isEnabled());
        QCOMPARE(keysPressed(), 0);
        QCOMPARE(window->helpCaption(), MainWindow::defaultHelpText());
        QVERIFY(presenter.boxes.empty());
    }

    // Esc stops a playing demo as a click on the help text does, wherever the focus is;
    // the list's instrument then goes back. With no demo playing, Esc stops nothing and
    // turns the notes off instead: nothing sounds, so only the pedal and All Notes Off.
    void escStopsAPlayingDemo_data() {
        QTest::addColumn<QString>("focused");
        for (const char* focused : {"key0", "List1", "lst_sound_list"}) QTest::newRow(focused) << focused;
    }
    void escStopsAPlayingDemo() {
        QFETCH(QString, focused);
        start();
        QWidget* target = window->findChild<QWidget*>(focused);
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(sent(), (QStringList{"B0 40 00", "B0 7B 00"}));
        QVERIFY(!window->DemoStop());
        services.clearCalls();

        target->setFocus();
        sleeper.onSleep = [&](int n) {
            if (n == 7) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        };
        window->mnuPolka()->trigger();
        QVERIFY(window->DemoStop());
        QVERIFY(!window->piano().DemoPlaying());
        QVERIFY(sleeper.count <= 8);
        QCOMPARE(count("90"), count("90") / 2 * 2);
        QVERIFY(count("90") <= 2 * (1 + 1 + 3 + 2));
        QCOMPARE(sent().mid(sent().size() - 2), (QStringList{"B0 00 00", "C0 00 00"}));
        QVERIFY(demoEntry()->isVisible());
        QCOMPARE(window->helpCaption(), MainWindow::defaultHelpText());

        // Once the demo is over, Esc is the piano's again.
        services.clearCalls();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(sent(), (QStringList{"B0 40 00", "B0 7B 00"}));
    }

    // Inside the pumps the keys ignore their events, while a click in the instrument list
    // sends its program under the playing demo, which plays on.
    void listsWorkAndKeysAreMutedDuringADemo() {
        start();
        QListWidget* sounds = window->findChild<QListWidget*>(QStringLiteral("lst_sound_list"));
        sleeper.onSleep = [&](int n) {
            if (n == 2) {
                sounds->scrollToItem(sounds->item(5));
                postClick(sounds->viewport(), sounds->visualItemRect(sounds->item(5)).center());
                QKeyEvent* q = new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, 24, 'q', 0, "q");
                QCoreApplication::postEvent(key(0), q);
            }
        };
        window->mnuBanjo()->trigger();
        const QStringList messages = sent();
        const int change = static_cast<int>(messages.indexOf(QStringLiteral("C0 05 00")));
        // Bank and program 105, the first step's note-on and note-off, then the list's
        // choice, handled in the second step's first pump.
        QCOMPARE(change, 5);
        QCOMPARE(messages.at(change - 1), QStringLiteral("B0 00 00"));
        QVERIFY(!messages.contains(QStringLiteral("90 35 7F")));
        QCOMPARE(count("90"), 2 * 72);
        QCOMPARE(messages.count(QStringLiteral("C0 18 00")), 4);  // the guitar's four answers
    }

    // A device chosen while a step's note sounds: the click is handled in the step's
    // second pump, so the old device has its sounding note turned off as it closes, the
    // new one gets the list's instrument and then the step's own note-off, and the tune
    // plays on there.
    void deviceSwitchInsideAStepMovesTheRestOfTheDemo() {
        start();
        QListWidget* devices = window->findChild<QListWidget*>(QStringLiteral("List1"));
        sleeper.onSleep = [&](int n) {
            if (n != 1) return;
            devices->scrollToItem(devices->item(1));
            postClick(devices->viewport(), devices->visualItemRect(devices->item(1)).center());
        };
        std::map<zelbrin::midi::MidiOutHandle, QString> deviceOf;
        for (zelbrin::midi::MidiOutHandle h : services.openHandles())
            deviceOf[h] = QString::number(static_cast<std::int32_t>(*services.deviceOf(h)));
        window->mnuPolka()->trigger();
        QStringList trace;
        for (const auto& call : services.calls()) {
            if (call.call == ServiceCall::Open) {
                deviceOf[call.handle] = QString::number(static_cast<std::int32_t>(call.deviceId));
                trace << "open " + deviceOf[call.handle];
            } else if (call.call == ServiceCall::Close) {
                trace << "close";
            } else if (call.call == ServiceCall::ShortMsg) {
                trace << messageText(call.message) + " to " + deviceOf[call.handle];
            }
        }
        QVERIFY(!trace.isEmpty());
        const QString firstOn = trace.at(2).left(8);  // "90 nn 7F"
        const QString firstOff = firstOn.left(6) + "00";
        const QString port = QString::number(0);
        QCOMPARE(trace.mid(0, 10),
                 (QStringList{"B0 00 00 to -1", "C0 15 00 to -1", firstOn + " to -1", firstOff + " to -1",
                              "close", "open " + port, "B0 00 00 to " + port, "C0 00 00 to " + port,
                              firstOff + " to " + port, trace.at(9)}));
        QVERIFY(std::all_of(trace.begin() + 9, trace.end(),
                            [&](const QString& t) { return t.endsWith(" to " + port); }));
        QVERIFY(presenter.boxes.empty());
    }

    void randomVoiceCaptionsTheDrawnInstrument() {
        start();
        random.draw = 105.5f / 127.0f;
        QString caption;
        sleeper.onSleep = [&](int n) {
            if (n == 1) caption = window->helpCaption();
            postClick(helpLabel(), QPoint(5, 5));
        };
        window->mnuRandom()->trigger();
        QCOMPARE(caption,
                 QStringLiteral("DEMO: Beer Barrel Polka\n     with Banjo\nCLICK HERE TO STOP DEMO"));
        QCOMPARE(sent().mid(0, 2), (QStringList{"B0 00 00", "C0 69 00"}));
    }

    // The exit chosen while a demo plays: it closes the device and ends the program from
    // inside the pump; the demo must send nothing more (each send would now raise a box)
    // and must not bring back the window's menu or text.
    void exitInsideADemoSendsNothingMoreAndShowsNoBox() {
        start();
        QSignalSpy ended(window.get(), &MainWindow::ended);
        sleeper.onSleep = [&](int n) {
            if (n == 3) QMetaObject::invokeMethod(window->mnuexit(), &QAction::trigger, Qt::QueuedConnection);
        };
        window->mnuBird()->trigger();
        QCOMPARE(ended.count(), 1);
        const auto calls = services.calls();
        const auto close = std::find_if(calls.begin(), calls.end(),
                                        [](const auto& c) { return c.call == ServiceCall::Close; });
        QVERIFY(close != calls.end());
        QVERIFY(
            std::none_of(close, calls.end(), [](const auto& c) { return c.call == ServiceCall::ShortMsg; }));
        QVERIFY(presenter.boxes.empty());
        QCOMPARE(sleeper.count, 3);
        QVERIFY(!demoEntry()->isVisible());
    }

    // Fault guarded: an exit asked for while a box of a demo step shows (the close box,
    // a signal, a newer copy) after which the step sent its remaining notes and slept on.
    // Rows: the send refused at the step's note-off (sleep 1 came before it) or at the
    // next step's note-on (after sleep 2, the gap).
    void exitInsideABoxOfADemoStepEndsTheStep_data() {
        QTest::addColumn<int>("failAfterSleep");
        QTest::newRow("note-off refused") << 1;
        QTest::newRow("note-on refused") << 2;
    }
    void exitInsideABoxOfADemoStepEndsTheStep() {
        QFETCH(int, failAfterSleep);
        start();
        QSignalSpy ended(window.get(), &MainWindow::ended);
        sleeper.onSleep = [&](int n) {
            if (n == failAfterSleep) services.failCall(ServiceCall::ShortMsg, 1, 1);
        };
        std::size_t callsAtBox = 0;
        int sleepsAtBox = 0;
        presenter.onBox = [&](std::size_t) {
            callsAtBox = services.calls().size();
            sleepsAtBox = sleeper.count;
            window->close();
        };
        window->mnuBird()->trigger();
        QCOMPARE(presenter.boxes.size(), std::size_t{1});
        QCOMPARE(ended.count(), 1);
        QCOMPARE(sleeper.count, sleepsAtBox);
        const auto calls = services.calls();
        QVERIFY(std::none_of(calls.begin() + static_cast<std::ptrdiff_t>(callsAtBox), calls.end(),
                             [](const auto& c) { return c.call != ServiceCall::Close; }));
        QVERIFY(services.openHandles().empty());
    }
};

ZELBRIN_QTEST_MAIN(DemoMenuTest)
#include "demo_menu_test.moc"
