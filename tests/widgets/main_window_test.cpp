// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with the recording MIDI services: what reaches the device for the
// user's key presses, clicks, list choices and the exit, and what the window shows.
#include "ui/main_window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <map>
#include <memory>

#include "support/qt_warning_guard.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"
#include "ui/piano_key.h"

using zelbrin::midi::RecordedCall;
using zelbrin::midi::RecordingMidiServices;
using zelbrin::midi::ServiceCall;
using zelbrin::ui::MainWindow;
using zelbrin::ui::PianoKey;

namespace {

// Takes the lowest byte first, the order in which a packed short message goes out: status, first
// data byte, second data byte. The word 0x7F3590 becomes "90 35 7F 00", a note-on for note 0x35
// (53) at velocity 127. The fourth byte is printed as well, so a stray value there would show in a
// comparison.
QString bytes(std::uint32_t word) {
    return QString::asprintf("%02X %02X %02X %02X", word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF,
                             (word >> 24) & 0xFF);
}

// A key as the window system reports it: X11's keycode and keysym (with modifiers
// applied), Windows' virtual-key code, and the typed text. Windows' scan code is X11's
// keycode less 8.
struct NativeKey {
    // Kept in X11's numbering on both platforms; sendKey takes 8 off for Windows, so 24 for Q
    // becomes scan code 16.
    quint32 keycode;
    quint32 keysym;
    quint32 virtualKey;
    // May be 0, as in nativeKeyEventsOnLayouts, where the note has to be found without help from
    // Qt's own key code.
    int qtKey;
    QString text;
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // The window after start-up on a mapper and one port, with the calls of start-up
    // cleared unless keepStartUp.
    void start(bool keepStartUp = false) {
        // The window works on the two members passed here, so what it sends later is recorded in
        // services and its message boxes in presenter. startUp() runs before the wait because it
        // is what shows the window.
        window = std::make_unique<MainWindow>(services, presenter);
        window->startUp();
        // Waits for activation and not just for the window to appear, because
        // QApplication::focusWidget() and the key handling under test depend on the window having
        // the keyboard.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        if (!keepStartUp) forgetCalls();
    }

    // Clears the recorded calls, keeping in mind which device each open handle is.
    void forgetCalls() {
        // Clearing the log drops the Open records from which trace() learns a handle's device. The
        // handles still open are therefore noted in the map, or a later close of the mapper could
        // not be written as "close -1". The signed cast is what turns the mapper's id into -1.
        services.clearCalls();
        for (zelbrin::midi::MidiOutHandle h : services.openHandles())
            handles[h] = static_cast<std::int32_t>(*services.deviceOf(h));
    }

    // Keys run from 0 to 31 and key k plays note 53 + k: key 0 is 53 (0x35), key 7 is 60 (0x3C)
    // and key 31 is 84 (0x54). The expected byte strings in the tests follow from this. The lookup
    // goes by object name and gives null for a name that does not exist.
    PianoKey* key(int k) { return window->findChild<PianoKey*>(QStringLiteral("key%1").arg(k)); }
    QListWidget* list(const char* name) { return window->findChild<QListWidget*>(QString::fromLatin1(name)); }

    // Opens, closes and messages, each message with the device it went to.
    QStringList trace() const {
        // Works on a copy, so reading the trace leaves the member map as it was. The copy starts
        // with the handles known from forgetCalls() and is updated by each Open met on the way,
        // which is why the log has to be read in order: a close or message belongs to the latest
        // open of its handle.
        std::map<zelbrin::midi::MidiOutHandle, int> deviceOf = handles;
        QStringList out;
        for (const RecordedCall& call : services.calls()) {
            switch (call.call) {
                case ServiceCall::Open:
                    deviceOf[call.handle] = static_cast<std::int32_t>(call.deviceId);
                    out << QStringLiteral("open %1").arg(static_cast<std::int32_t>(call.deviceId));
                    break;
                case ServiceCall::Close:
                    out << QStringLiteral("close %1").arg(deviceOf[call.handle]);
                    break;
                case ServiceCall::ShortMsg:
                    // A message sent on a null handle is traced as "to none" instead of being
                    // looked up, so it cannot be mistaken for one to device 0.
                    out << QStringLiteral("%1 to %2")
                               .arg(bytes(call.message), call.handle ? QString::number(deviceOf[call.handle])
                                                                     : QStringLiteral("none"));
                    break;
                // Other service calls leave no line, so the expected lists stay free of them.
                default:
                    break;
            }
        }
        return out;
    }

    // Only the messages: "90 35 7F 00", ...
    QStringList sent() const {
        // Leaves out the device, for tests in which only the notes and their order matter.
        QStringList out;
        for (std::uint32_t word : services.messages()) out << bytes(word);
        return out;
    }

    // The event this platform's window system would give for the key.
    void sendKey(QWidget* target, QEvent::Type type, const NativeKey& k, bool autoRepeat = false,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
#if defined(Q_OS_WIN)
        // The three native arguments are scan code, virtual key and modifiers, in that order; the
        // X11 branch fills the same places with keycode and keysym.
        QKeyEvent event(type, k.qtKey, modifiers, k.keycode - 8, k.virtualKey, 0, k.text, autoRepeat);
#else
        QKeyEvent event(type, k.qtKey, modifiers, k.keycode, k.keysym, 0, k.text, autoRepeat);
#endif
        // Delivers the event directly and returns when it has been handled, so the caller can
        // check the key's state on the next line. The event may live on the stack because
        // sendEvent does not take ownership.
        QApplication::sendEvent(target, &event);
    }

    // For tests that send the mouse to the QWindow, which expects positions relative to the window
    // and not to a widget in it.
    QPoint inWindow(QWidget* w, QPoint p) {
        return w->mapTo(window.get(), p);
    }

    // Scrolls first, since visualItemRect depends on the scroll position: the point for row 127
    // would otherwise lie outside the viewport and a click there would miss. The result is in
    // viewport coordinates, so clicks go to l->viewport().
    QPoint centreOfRow(QListWidget* l, int row) {
        l->scrollToItem(l->item(row));
        return l->visualItemRect(l->item(row)).center();
    }

    RecordingMidiServices services;
    zelbrin::testing::RecordingPresenter presenter;
    // Declared after services and presenter, which it uses, so that it is destroyed before them.
    std::unique_ptr<MainWindow> window;
    std::map<zelbrin::midi::MidiOutHandle, int> handles;  // open when start() returned

private slots:
    // Gives the device list three rows: row 0 is the mapper (device -1), row 1 "Synth" (device 0)
    // and row 2 "Port B" (device 1). A list row is thus one more than the device number seen in a
    // trace.
    void init() {
        services.setMapper("MIDI Mapper");
        services.addPort("Synth");
        services.addPort("Port B");
    }
    void cleanup() {
        // The window goes first, so that anything it does while closing still meets the services
        // it was built with. The recorder is replaced only after that.
        window.reset();
        handles.clear();
        services = RecordingMidiServices();
        presenter.boxes.clear();
        // A handler set by a test may capture that test's local variables by reference, so it must
        // not outlive the test.
        presenter.onBox = nullptr;
    }

    void startUpSendsProgramZeroOnPortZeroThenOnEntryZero() {
        // Keeps the calls of start-up, which are the subject here. Port 0 is opened, given
        // controller 0 (bank select) and the program change, and closed before entry 0, the
        // mapper, gets the same two messages and stays open.
        start(true);
        QCOMPARE(trace(), (QStringList{"open 0", "B0 00 00 00 to 0", "C0 00 00 00 to 0", "close 0", "open -1",
                                       "B0 00 00 00 to -1", "C0 00 00 00 to -1"}));
        QCOMPARE(list("lst_sound_list")->currentItem()->text(), QStringLiteral("Acoustic Grand Piano"));
        QCOMPARE(list("List1")->currentRow(), 0);
        QCOMPARE(list("List1")->item(0)->text(), QStringLiteral("MIDI Mapper"));
        QCOMPARE(QApplication::focusWidget(), list("List1"));
        QVERIFY(presenter.boxes.empty());
        const QString help = window->helpCaption();
        // Three line breaks and none at the end make four lines, each compared on its own below.
        QCOMPARE(help.count(QLatin1Char('\n')), 3);
        QVERIFY(!help.endsWith(QLatin1Char('\n')));
        QCOMPARE(help.section(QLatin1Char('\n'), 0, 0), QStringLiteral("1. Select Device"));
        QCOMPARE(help.section(QLatin1Char('\n'), 1, 1), QStringLiteral("2. Select Instrument"));
        QCOMPARE(help.section(QLatin1Char('\n'), 2, 2), QStringLiteral("3. Play notes with Mouse or with"));
        QCOMPARE(help.section(QLatin1Char('\n'), 3), QStringLiteral("   noted Computer Keyboard key"));
    }

    // Rows chosen on the command line: the same Clicks as entry 0's, so the chosen device
    // gets the chosen instrument's bank select and program change, and both entries show
    // chosen and in view.
    void startUpOnChosenRows_data() {
        QTest::addColumn<int>("deviceRow");
        QTest::addColumn<int>("instrument");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("port B, program 127")
            << 2 << 127 << QStringList{"open 0", "B0 00 00 00 to 0", "C0 7F 00 00 to 0", "close 0",
                                       "open 1", "B0 00 00 00 to 1", "C0 7F 00 00 to 1"};
        QTest::newRow("the mapper, Banjo")
            << 0 << 105 << QStringList{"open 0",  "B0 00 00 00 to 0",  "C0 69 00 00 to 0", "close 0",
                                       "open -1", "B0 00 00 00 to -1", "C0 69 00 00 to -1"};
    }
    void startUpOnChosenRows() {
        QFETCH(int, deviceRow);
        QFETCH(int, instrument);
        QFETCH(QStringList, expected);
        window = std::make_unique<MainWindow>(services, presenter);
        window->startUp({deviceRow, instrument});
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(trace(), expected);
        forgetCalls();
        QVERIFY(presenter.boxes.empty());
        QListWidget* sounds = list("lst_sound_list");
        QCOMPARE(sounds->currentRow(), instrument);
        QVERIFY(sounds->viewport()->rect().contains(sounds->visualItemRect(sounds->currentItem())));
        QListWidget* devices = list("List1");
        QCOMPARE(devices->currentRow(), deviceRow);
        QVERIFY(devices->viewport()->rect().contains(devices->visualItemRect(devices->currentItem())));
    }

    // The fault guarded: start-up failing (or selecting nothing sensible) on a machine
    // with no MIDI device at all.
    void startUpWithNoDeviceShowsThatNoneExists() {
        services = RecordingMidiServices();
        services.setMapper(std::nullopt);
        start(true);
        QListWidget* devices = list("List1");
        QCOMPARE(devices->count(), 1);
        QVERIFY(devices->item(0)->text().contains(QStringLiteral("no MIDI output device")));
        QCOMPARE(devices->item(0)->flags(), Qt::NoItemFlags);
        QVERIFY(window->isVisible());
        // The open of port 0 fails, and its box is the only one: start-up sends the
        // program change to no device.
        QCOMPARE(presenter.boxes.size(), std::size_t{1});
        QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, centreOfRow(devices, 0));
        // The notice is no device: choosing it opens nothing.
        QCOMPARE(services.callsOf(ServiceCall::Open).size(), std::size_t{1});
    }

    // Fault guarded: a close request (a signal, a newer copy, the session's end) that
    // arrives while a start-up box waits for the user, after which start-up went on to
    // open devices, send and show the window. Rows: which box of start-up it is.
    void closeRequestInsideAStartUpBoxEndsStartUpThere_data() {
        QTest::addColumn<int>("failing");
        QTest::newRow("port 0 does not open") << 0;
        QTest::newRow("port 0 refuses the bank select") << 1;
        QTest::newRow("the mapper does not open") << 2;
    }
    void closeRequestInsideAStartUpBoxEndsStartUpThere() {
        QFETCH(int, failing);
        // The last argument of the two Open failures picks the device, so row 0 hits the first
        // open of start-up and row 2 the later one of the mapper. The middle row lets port 0 open
        // and refuses the message after it, which leaves a handle that still has to be closed.
        if (failing == 0) services.failCall(ServiceCall::Open, 2, 1, 0u);
        if (failing == 1) services.failCall(ServiceCall::ShortMsg, 1, 1);
        if (failing == 2) services.failCall(ServiceCall::Open, 2, 1, zelbrin::midi::MidiMapperId);
        window = std::make_unique<MainWindow>(services, presenter);
        QSignalSpy ended(window.get(), &MainWindow::ended);
        std::size_t callsAtBox = 0;
        // Runs while startUp() is still on the stack, as a close request does when it arrives
        // during a box. The number of calls so far is noted before close(), so the calls that
        // closing makes count as coming after the box.
        presenter.onBox = [&](std::size_t) {
            callsAtBox = services.calls().size();
            window->close();
        };
        window->startUp();
        // A single box means start-up stopped there: the refused bank select, for instance, is not
        // followed by a second box for a program change.
        QCOMPARE(presenter.boxes.size(), std::size_t{1});
        QCOMPARE(ended.count(), 1);
        QVERIFY(window->exiting());
        QVERIFY(!window->isVisible());
        const auto calls = services.calls();
        // Looks at the calls made after the box appeared: with 2 recorded at that moment, checking
        // begins at the third. Close is allowed because a device that was already open has to be
        // given back; an open or a message would mean that start-up went on.
        QVERIFY(std::none_of(calls.begin() + static_cast<std::ptrdiff_t>(callsAtBox), calls.end(),
                             [](const RecordedCall& c) { return c.call != ServiceCall::Close; }));
        QVERIFY(services.openHandles().empty());
    }

    // Fault guarded: a computer key held while the window loses the keyboard (another
    // window, a message box) sounding on, its key stuck down, and its next press sending
    // only a note-off.
    void losingTheKeyboardReleasesTheHeldComputerKeys() {
        start();
        window->focusFirstKey();
        QTest::keyPress(key(0), Qt::Key_Q);
        QTest::keyPress(key(0), Qt::Key_W);
        // A real second window is used, so the main window loses the keyboard through the window
        // system's own activation change.
        QWidget other;
        other.setWindowTitle(QStringLiteral("Another window"));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Polls, because the main window learns of its deactivation through events that may come a
        // little after the other window is active.
        QTRY_VERIFY(!window->isActiveWindow());
        QVERIFY(!key(0)->isChecked());
        QVERIFY(!key(1)->isChecked());
        // The first two messages are the note-ons of the presses. The rest is sorted because the
        // order in which held keys are released is not part of the rule, just that each gets one
        // note-off.
        QStringList offs = sent().mid(2);
        offs.sort();
        QCOMPARE(offs, (QStringList{"90 35 00 00", "90 37 00 00"}));

        other.close();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Drops the messages of the first half, so the second press of Q is judged alone: a key
        // still thought to be down would give no note-on here.
        forgetCalls();
        window->focusFirstKey();
        QTest::keyPress(key(0), Qt::Key_Q);
        QTest::keyRelease(key(0), Qt::Key_Q);
        QCOMPARE(sent(), (QStringList{"90 35 7F 00", "90 35 00 00"}));
    }

    void computerKeyQPlaysKeyZero() {
        start();
        window->focusFirstKey();
        // The key shows pressed while the computer key is down, so the checked state is tested
        // between press and release as well as after. A note-off is a note-on with velocity 0,
        // hence status 90 in both messages.
        QTest::keyPress(key(0), Qt::Key_Q, Qt::NoModifier);
        QVERIFY(key(0)->isChecked());
        QTest::keyRelease(key(0), Qt::Key_Q, Qt::NoModifier);
        QVERIFY(!key(0)->isChecked());
        QCOMPARE(trace(), (QStringList{"90 35 7F 00 to -1", "90 35 00 00 to -1"}));
    }

    // X11 reports a held key as pairs of release and press, marked as auto-repeat. Such a pair
    // must neither stop nor restart the note; the last release, without the mark, ends it. Three
    // repeats therefore still give two messages in all.
    void heldKeyWithX11RepeatsSoundsOnce() {
        start();
        window->focusFirstKey();
        const NativeKey q{24, 'q', 'Q', Qt::Key_Q, QStringLiteral("q")};
        sendKey(key(0), QEvent::KeyPress, q);
        for (int i = 0; i < 3; ++i) {
            sendKey(key(0), QEvent::KeyRelease, q, true);
            QVERIFY(key(0)->isChecked());
            sendKey(key(0), QEvent::KeyPress, q, true);
        }
        sendKey(key(0), QEvent::KeyRelease, q);
        QCOMPARE(sent(), (QStringList{"90 35 7F 00", "90 35 00 00"}));
    }

    // The typed characters double as X11's keysyms (Latin-1 keysyms are their codes).
    void nativeKeyEventsOnLayouts_data() {
        // The expected notes go by the character where a piano key bears it: Q typed at the US "a"
        // place is 53. Where none does, the place decides: o-umlaut at keycode 47, the US ";"
        // place, gives 75, the same note as a ";" typed elsewhere. Rows whose press and release
        // carry different keysyms check that both still find one note, as when Shift changes in
        // between.
        QTest::addColumn<quint32>("keycode");
        QTest::addColumn<quint32>("virtualKey");
        QTest::addColumn<quint32>("pressSym");
        QTest::addColumn<quint32>("releaseSym");
        QTest::addColumn<int>("note");
        QTest::newRow("us shift+2: @ on press, 2 on release")
            << 11u << quint32('2') << quint32('@') << quint32('2') << 54;
        QTest::newRow("us [") << 34u << 0xDBu << quint32('[') << quint32('[') << 84;
        QTest::newRow("de z beside t") << 29u << quint32('Z') << quint32('z') << quint32('z') << 60;
        // VK_OEM_3: the US "`" key's code, at the US ";" place on a German keyboard.
        QTest::newRow("de o-umlaut at ;") << 47u << 0xC0u << 0xF6u << 0xF6u << 75;
        QTest::newRow("fr q at us a") << 38u << quint32('Q') << quint32('q') << quint32('Q') << 53;
        // VK_OEM_PERIOD, at the US "," place on a French keyboard.
        QTest::newRow("fr ; at us ,") << 59u << 0xBEu << quint32(';') << quint32(';') << 75;
        QTest::newRow("fr shift+e-acute is 2") << 11u << quint32('2') << quint32('2') << 0xE9u << 54;
    }
    void nativeKeyEventsOnLayouts() {
        QFETCH(quint32, keycode);
        QFETCH(quint32, virtualKey);
        QFETCH(quint32, pressSym);
        QFETCH(quint32, releaseSym);
        QFETCH(int, note);
        start();
        window->focusFirstKey();
        // Qt's key code is 0, and the text is the keysym's own character, which holds for the
        // Latin-1 values in these rows.
        sendKey(key(0), QEvent::KeyPress,
                {keycode, pressSym, virtualKey, 0, QString(QChar(char16_t(pressSym)))});
        sendKey(key(0), QEvent::KeyRelease,
                {keycode, releaseSym, virtualKey, 0, QString(QChar(char16_t(releaseSym)))});
        // The shift binds tighter than the OR. For note 54 the words are 0x7F3690 and 0x3690,
        // printed as "90 36 7F 00" and "90 36 00 00".
        QCOMPARE(sent(),
                 (QStringList{bytes(0x7F0090u | unsigned(note) << 8), bytes(0x90u | unsigned(note) << 8)}));
    }

    void clickOnKey31() {
        start();
        QTest::mousePress(key(31), Qt::LeftButton);
        QVERIFY(key(31)->isChecked());
        QTest::mouseRelease(key(31), Qt::LeftButton);
        QVERIFY(!key(31)->isChecked());
        QCOMPARE(sent(), (QStringList{"90 54 7F 00", "90 54 00 00"}));
        // After a click the focus is on key 0 and not on the key clicked, so typing goes on from
        // the same widget whatever key the mouse used.
        QCOMPARE(QApplication::focusWidget(), key(0));
    }

    void anyButtonPlays_data() {
        // A row's value must have exactly the column's type, so single modifiers are wrapped in
        // Qt::KeyboardModifiers; the OR of two already has that type.
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers();
        QTest::newRow("middle+shift") << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("left+ctrl+alt") << Qt::LeftButton << (Qt::ControlModifier | Qt::AltModifier);
    }
    void anyButtonPlays() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        start();
        QTest::mouseClick(key(7), button, modifiers);
        QCOMPARE(sent(), (QStringList{"90 3C 7F 00", "90 3C 00 00"}));
    }

    // A double click arrives as press, release, double-click, release: the second
    // release must have a note-on before it.
    void doubleClickPlaysTwice() {
        start();
        // Sent to the window and not to the key, so that Qt turns the clicks into its own
        // double-click sequence. Were the double-click event not treated as a press, the third
        // message would be missing.
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                           inWindow(key(7), key(7)->rect().center()));
        QCOMPARE(sent(), (QStringList{"90 3C 7F 00", "90 3C 00 00", "90 3C 7F 00", "90 3C 00 00"}));
    }

    void blackKeyTakesTheMouseWhereItOverlapsAWhiteKey() {
        start();
        // Key 1 covers x 32 to 48 and key 0 covers x 8 to 40, so key 1's centre at x = 40, y = 108
        // lies on both. The click must sound 0x36 (key 1) and not 0x35. Geometry is relative to
        // the central widget, which is why the point is mapped from there.
        const QPoint overlap = key(1)->geometry().center();
        QVERIFY(key(0)->geometry().contains(overlap));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          inWindow(window->centralWidget(), overlap));
        QCOMPARE(sent(), (QStringList{"90 36 7F 00", "90 36 00 00"}));
    }

    void dragOntoAnotherKeyReleasesTheFirst() {
        start();
        // Through the window, so that the toolkit itself decides which key gets each event.
        QWindow* w = window->windowHandle();
        const QPoint onKey4 = inWindow(key(4), key(4)->rect().center());
        QTest::mousePress(w, Qt::LeftButton, {}, inWindow(key(2), key(2)->rect().center()));
        // While a button is down Qt sends the mouse events to the widget that was pressed, so the
        // release over key 4 still reaches key 2 and ends its note, 0x37. Key 4 neither sounds nor
        // shows pressed.
        QTest::mouseMove(w, onKey4);
        QVERIFY(!key(4)->isChecked());
        QTest::mouseRelease(w, Qt::LeftButton, {}, onKey4);
        QCOMPARE(sent(), (QStringList{"90 37 7F 00", "90 37 00 00"}));
        QVERIFY(!key(2)->isChecked());
    }

    // A key event between a mouse press and its release: two note-offs, the first for
    // the computer key looked up last (52 when it was not in the table).
    void keyEventDuringMousePressGivesTwoNoteOffs() {
        start();
        QTest::mousePress(key(5), Qt::LeftButton);
        // The letter A belongs to no piano key, so the lookup yields 52 (0x34), one below the
        // lowest key's note. Its press during the mouse press gives a note-off for 52 and no
        // note-on; the mouse release then ends key 5's own note, 0x3A.
        QTest::keyPress(key(0), Qt::Key_A);
        QTest::mouseRelease(key(5), Qt::LeftButton);
        QCOMPARE(sent(), (QStringList{"90 3A 7F 00", "90 34 00 00", "90 3A 00 00"}));
    }

    void mouseOnAKeyHeldFromTheKeyboard() {
        start();
        window->focusFirstKey();
        QTest::keyPress(key(0), Qt::Key_Q);
        // The click sends its own note-on for a note already sounding, and its release ends the
        // note and lifts the key although Q is still down. That makes two note-ons and one
        // note-off.
        QTest::mouseClick(key(0), Qt::LeftButton);
        QVERIFY(!key(0)->isChecked());
        QCOMPARE(sent(), (QStringList{"90 35 7F 00", "90 35 7F 00", "90 35 00 00"}));
    }

    void demoLockMutesTheKeysButNotTheLists() {
        start();
        window->piano().SetDemoPlaying(true);
        list("lst_sound_list")->setFocus();
        QTest::keyPress(list("lst_sound_list"), Qt::Key_A);
        QCOMPARE(QApplication::focusWidget(), key(0));
        services.clearCalls();
        QTest::keyClick(key(0), Qt::Key_Q);
        QTest::mouseClick(key(9), Qt::LeftButton);
        QVERIFY(sent().isEmpty());
        QVERIFY(!key(0)->isChecked() && !key(9)->isChecked());
        window->onHelpLabelClick();
        QVERIFY(!window->piano().DemoPlaying());
        QVERIFY(window->DemoStop());
        QTest::mouseClick(key(9), Qt::LeftButton);
        QCOMPARE(sent(), (QStringList{"90 3E 7F 00", "90 3E 00 00"}));
    }

    void listPressesGiveTheFocusBackToTheKeys() {
        start();
        QListWidget* sounds = list("lst_sound_list");
        QTest::mouseClick(sounds->viewport(), Qt::LeftButton, {}, centreOfRow(sounds, 5));
        QCOMPARE(QApplication::focusWidget(), key(0));
        QCOMPARE(trace(), (QStringList{"B0 00 00 00 to -1", "C0 05 00 00 to -1"}));
        forgetCalls();
        QListWidget* devices = list("List1");
        devices->setFocus();
        QTest::keyClick(devices, Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), key(0));
        // Space is the sustain pedal in a list too: down on the press, up on the release.
        QCOMPARE(trace(), (QStringList{"B0 40 7F 00 to -1", "B0 40 00 00 to -1"}));
    }

    // Fault guarded: the first computer key after start-up reached the device list's
    // type-ahead too, so Z chose "Zelbrin GM Synthesizer", M "MIDI Mapper", and the port
    // chosen on the command line closed without a word; any other key's release then
    // sent a note-off for a note never sounded. A key-down in a list only hands the
    // focus to the piano; Space and Esc keep their meaning there as well (the pedal
    // down and up again; every note off, then controllers 64 and 123). Rows: the key, in
    // each list.
    void aKeyDownInAListOnlyHandsTheFocusToThePiano_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        const std::tuple<const char*, int, QStringList> keys[] = {
            {"Z", Qt::Key_Z, none},
            {"M", Qt::Key_M, none},
            {"Q", Qt::Key_Q, none},
            {"Left", Qt::Key_Left, none},
            {"Space", Qt::Key_Space, {"B0 40 7F 00 to 1", "B0 40 00 00 to 1"}},
            {"Enter", Qt::Key_Return, none},
            {"Esc", Qt::Key_Escape, {"B0 40 00 00 to 1", "B0 7B 00 00 to 1"}},
            {"2", Qt::Key_2, none}};
        for (const char* focused : {"List1", "lst_sound_list"}) {
            for (const auto& [name, qtKey, expected] : keys)
                QTest::newRow(
                    qPrintable(QStringLiteral("%1 in %2").arg(QLatin1String(name), QLatin1String(focused))))
                    << QString::fromLatin1(focused) << qtKey << expected;
        }
    }
    void aKeyDownInAListOnlyHandsTheFocusToThePiano() {
        QFETCH(QString, focused);
        QFETCH(int, qtKey);
        QFETCH(QStringList, expected);
        services = RecordingMidiServices();
        services.setMapper("MIDI Mapper");
        services.addPort("Zelbrin GM Synthesizer");
        services.addPort("midi-monitor:input");
        window = std::make_unique<MainWindow>(services, presenter);
        window->startUp({2, 0});  // as started with --device midi-monitor
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        list(qPrintable(focused))->setFocus();
        forgetCalls();

        const auto typed = static_cast<Qt::Key>(qtKey);
        QTest::keyPress(QApplication::focusWidget(), typed);
        QCOMPARE(QApplication::focusWidget(), key(0));
        QTest::keyRelease(QApplication::focusWidget(), typed);
        QCOMPARE(trace(), expected);
        forgetCalls();
        QVERIFY(presenter.boxes.empty());
        QCOMPARE(list("List1")->currentRow(), 2);
        QCOMPARE(list("lst_sound_list")->currentRow(), 0);

        // The next key plays, on the port chosen.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q);
        QCOMPARE(trace(), (QStringList{"90 35 7F 00 to 1", "90 35 00 00 to 1"}));
    }

    // A list that has the focus keeps it under its moves, and each move acts as a click
    // on the entry it reaches; a move that reaches no other entry does nothing.
    void movesInAFocusedListActAsClicks_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Down in List1")
            << "List1" << int(Qt::Key_Down)
            << QStringList{"close -1", "open 0", "B0 00 00 00 to 0", "C0 00 00 00 to 0"};
        QTest::newRow("End in List1")
            << "List1" << int(Qt::Key_End)
            << QStringList{"close -1", "open 1", "B0 00 00 00 to 1", "C0 00 00 00 to 1"};
        QTest::newRow("Page Down in List1")
            << "List1" << int(Qt::Key_PageDown)
            << QStringList{"close -1", "open 1", "B0 00 00 00 to 1", "C0 00 00 00 to 1"};
        QTest::newRow("Up in List1 at its top") << "List1" << int(Qt::Key_Up) << QStringList{};
        QTest::newRow("Home in List1 at its top") << "List1" << int(Qt::Key_Home) << QStringList{};
        QTest::newRow("Down in lst_sound_list")
            << "lst_sound_list" << int(Qt::Key_Down) << QStringList{"B0 00 00 00 to -1", "C0 01 00 00 to -1"};
        QTest::newRow("End in lst_sound_list")
            << "lst_sound_list" << int(Qt::Key_End) << QStringList{"B0 00 00 00 to -1", "C0 7F 00 00 to -1"};
        QTest::newRow("Up in lst_sound_list at its top")
            << "lst_sound_list" << int(Qt::Key_Up) << QStringList{};
    }
    void movesInAFocusedListActAsClicks() {
        QFETCH(QString, focused);
        QFETCH(int, qtKey);
        QFETCH(QStringList, expected);
        start();
        QListWidget* moved = list(qPrintable(focused));
        moved->setFocus();
        QTest::keyClick(moved, static_cast<Qt::Key>(qtKey));
        QCOMPARE(trace(), expected);
        QCOMPARE(QApplication::focusWidget(), moved);
        QVERIFY(presenter.boxes.empty());
    }

    // Page Down goes a page of entries on, choosing the one it reaches.
    void pageDownInTheInstrumentListChoosesAPageOn() {
        start();
        QListWidget* sounds = list("lst_sound_list");
        sounds->setFocus();
        QTest::keyClick(sounds, Qt::Key_PageDown);
        const QStringList calls = trace();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0], QStringLiteral("B0 00 00 00 to -1"));
        bool ok = false;
        const int program = calls[1].mid(3, 2).toInt(&ok, 16);
        QVERIFY2(ok && calls[1].startsWith(QLatin1String("C0 ")) && program > 10, qPrintable(calls[1]));
        QCOMPARE(sounds->item(program)->isSelected(), true);
    }

    void choosingTheOpenDeviceReopensIt() {
        start();
        QListWidget* devices = list("List1");
        // Row 0 is already current, so its selection does not change; the click alone must cause
        // the close, the open and the two messages.
        QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, centreOfRow(devices, 0));
        QCOMPARE(trace(), (QStringList{"close -1", "open -1", "B0 00 00 00 to -1", "C0 00 00 00 to -1"}));
        // The reopened device has to be noted in the handle map before the next trace, whose first
        // line is the close of that handle.
        forgetCalls();
        QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, centreOfRow(devices, 2));
        QCOMPARE(trace(), (QStringList{"close -1", "open 1", "B0 00 00 00 to 1", "C0 00 00 00 to 1"}));
    }

    void instrumentChoiceSendsItsProgram_data() {
        // The program byte is the row in hex: 127 is 7F, 87 is 57. The last row clicks the
        // instrument that is already chosen, which must still send its program.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("program");
        QTest::newRow("gun shot") << 127 << "Gun Shot"
                                  << "C0 7F 00 00";
        QTest::newRow("bass & lead") << 87 << "Bass& Lead"
                                     << "C0 57 00 00";
        QTest::newRow("back to piano") << 0 << "Acoustic Grand Piano"
                                       << "C0 00 00 00";
    }
    void instrumentChoiceSendsItsProgram() {
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(QString, program);
        start();
        QListWidget* sounds = list("lst_sound_list");
        // Names are compared to the letter, including the bare "&": list entries show it as it
        // stands, while a menu caption would take it for a mnemonic.
        QCOMPARE(sounds->item(row)->text(), name);
        QTest::mouseClick(sounds->viewport(), Qt::LeftButton, {}, centreOfRow(sounds, row));
        QCOMPARE(trace(), (QStringList{"B0 00 00 00 to -1", program + " to -1"}));
        QCOMPARE(window->instrumentText(row), name);
    }

    void exitClosesTheDeviceAndSendsNothingAfter_data() {
        // The last row closes the window after the menu has already ended it, so the end must be
        // announced once and the device closed once.
        QTest::addColumn<QString>("how");
        QTest::newRow("menu") << "menu";
        QTest::newRow("close box") << "close";
        QTest::newRow("twice") << "twice";
    }
    void exitClosesTheDeviceAndSendsNothingAfter() {
        QFETCH(QString, how);
        start();
        QSignalSpy ended(window.get(), &MainWindow::ended);
        // Exit is tried with a demo marked as playing, so the checks below see that leaving also
        // clears that mark and asks the demo to stop.
        window->piano().SetDemoPlaying(true);
        if (how == "close") {
            window->close();
        } else {
            window->mnuexit()->trigger();
            if (how == "twice") window->close();
        }
        QCOMPARE(ended.count(), 1);
        QVERIFY(window->exiting());
        QVERIFY(window->DemoStop());
        QVERIFY(!window->piano().DemoPlaying());
        QVERIFY(!window->isVisible());
        // The close is the whole trace: no note-off or other message goes out around it.
        QCOMPARE(trace(), QStringList{"close -1"});
        QVERIFY(services.openHandles().empty());
        QVERIFY(presenter.boxes.empty());
    }

    void demoMenuOpeningRequestsAStop() {
        start();
        QVERIFY(!window->DemoStop());
        QMenu* demo = window->mnuDemo();
        QCOMPARE(demo->title(), QStringLiteral("&Demo"));
        QStringList captions;
        // The ampersands are part of the captions and mark the letters that choose an entry from
        // the keyboard.
        for (QAction* a : demo->actions()) captions << a->text();
        QCOMPARE(captions, (QStringList{"&Swanee River", "&Mocking Bird", "&Dueling Banjos", "&Polka",
                                        "&Random Voice"}));
        // Makes the menu bar open the menu as a user would. The stop must be requested by the
        // opening itself, before any entry is chosen.
        window->menuBar()->setActiveAction(demo->menuAction());
        QTRY_VERIFY(demo->isVisible());
        QVERIFY(window->DemoStop());
        // An open popup holds mouse and keyboard, so it is closed before the window goes.
        demo->close();
    }

    void menuBarHoldsAboutDemoKeysExit() {
        start();
        QStringList bar;
        for (QAction* a : window->menuBar()->actions()) bar << a->text() + (a->menu() ? "[menu]" : "");
        QCOMPARE(bar, (QStringList{"About", "&Demo[menu]", "&Keys[menu]", "E&xit"}));
    }

    void layoutFollowsTheDesign_data() {
        // Rectangles are relative to each widget's parent. Key 31 is the 19th white key from F3 to
        // C6, and 584 = 8 + 18 × 32. At 33 wide with steps of 32, neighbouring white keys share
        // one column, while key 1 at x 32 reaches over both its neighbours.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("lblHelp") << "lblHelp" << QRect(9, 0, 205, 64);
        QTest::newRow("List1") << "List1" << QRect(224, 16, 189, 43);
        QTest::newRow("lst_sound_list") << "lst_sound_list" << QRect(624, 16, 145, 355);
        QTest::newRow("key0 white") << "key0" << QRect(8, 64, 33, 145);
        QTest::newRow("key1 black") << "key1" << QRect(32, 64, 17, 89);
        QTest::newRow("key31 white") << "key31" << QRect(584, 64, 33, 145);
        QTest::newRow("key29 black") << "key29" << QRect(544, 64, 17, 89);
    }
    void layoutFollowsTheDesign() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        start();
        QCOMPARE(window->findChild<QWidget*>(name)->geometry(), rect);
    }

    // The two captions size themselves to their text, from their designed places.
    void captionsSitAtTheirPlaces_data() {
        // Only the top-left corner is fixed; the size depends on the font in use, so it is
        // compared with the label's own size hint instead of with numbers.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Label1") << "Label1" << QPoint(224, 0) << "MIDI Device";
        QTest::newRow("Label2") << "Label2" << QPoint(624, 0) << "Instrument";
    }
    void captionsSitAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QPoint, place);
        QFETCH(QString, caption);
        start();
        const auto* label = window->findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->pos(), place);
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(caption));
    }

    // The keys take their colours from the desktop's palette: black faces in the window
    // text colour with labels in the highlighted-text colour, white faces in the base
    // colour with labels in the button-text colour. Distinct colours are set here so a
    // fixed colour cannot pass for the palette's.
    // A pressed key shows at a glance: a white key's face darkens and a black key's
    // lightens, in the palette's shades; the bevels keep one logical pixel per line at
    // every device pixel ratio (drawn at 2, each is two device pixels).
    void keyColoursComeFromThePalette_data() {
        // The face and label colours here must match those put into the palette in the test: a
        // pressed white key takes Mid (150, 140, 110) and a pressed black key Shadow (110, 100,
        // 110).
        QTest::addColumn<int>("k");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("face");
        QTest::addColumn<QColor>("label");
        const QColor base(250, 240, 200), buttonText(0, 0, 160), windowText(40, 0, 40),
            highlightedText(0, 200, 0);
        QTest::newRow("white key 0") << 0 << false << base << buttonText;
        QTest::newRow("black key 1") << 1 << false << windowText << highlightedText;
        QTest::newRow("white key 0 pressed") << 0 << true << QColor(150, 140, 110) << buttonText;
        QTest::newRow("black key 1 pressed") << 1 << true << QColor(110, 100, 110) << highlightedText;
    }
    void keyColoursComeFromThePalette() {
        QFETCH(int, k);
        QFETCH(bool, pressed);
        QFETCH(QColor, face);
        QFETCH(QColor, label);
        start();
        QPalette pal = key(k)->palette();
        const QColor light(255, 255, 250), midlight(230, 230, 220), dark(90, 90, 80), shadow(110, 100, 110);
        // Both groups are set, so the result does not depend on whether the window is active at
        // the moment of drawing.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::Base, QColor(250, 240, 200));
            pal.setColor(group, QPalette::ButtonText, QColor(0, 0, 160));
            pal.setColor(group, QPalette::WindowText, QColor(40, 0, 40));
            pal.setColor(group, QPalette::HighlightedText, QColor(0, 200, 0));
            pal.setColor(group, QPalette::Mid, QColor(150, 140, 110));
            pal.setColor(group, QPalette::Light, light);
            pal.setColor(group, QPalette::Midlight, midlight);
            pal.setColor(group, QPalette::Dark, dark);
            pal.setColor(group, QPalette::Shadow, shadow);
        }
        key(k)->setPalette(pal);
        key(k)->setChecked(pressed);
        const QImage image = key(k)->grab().toImage();
        // Counts pixels by exact colour. The face has to fill more than half of the key. The label
        // needs just a few pixels in its pure colour, since smoothed glyph edges are blends of
        // label and face and count as neither.
        QMap<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
        QVERIFY2(counts.value(face.rgb()) > image.width() * image.height() / 2, "the face");
        QVERIFY2(counts.value(label.rgb()) > 3, "the label's ink");

        // Twice the size at ratio 2 keeps the key's logical size: key 0, 33 by 145, is drawn on 66
        // by 290 pixels.
        QPixmap doubled(key(k)->size() * 2);
        doubled.setDevicePixelRatio(2);
        key(k)->render(&doubled);
        const QImage bevel = doubled.toImage();
        // A third of the way down (96 of 290) the row crosses the left edge clear of the top bevel
        // and of the label near the bottom.
        const int y = bevel.height() / 3;
        // Two logical lines are two device pixels each: Light then Midlight when up, Shadow then
        // Dark when pressed. Pixel 4 must already be face, so a bevel line drawn too wide fails,
        // and so does one drawn a single device pixel thin.
        const QList<QColor> fromLeft{pressed ? shadow : light, pressed ? shadow : light,
                                     pressed ? dark : midlight, pressed ? dark : midlight};
        for (int x = 0; x < 4; ++x) QCOMPARE(bevel.pixelColor(x, y), fromLeft[x]);
        QCOMPARE(bevel.pixelColor(4, y), face);
    }

    // Where the window's face lays the help text out wider than at its design size (glyph
    // widths at a fractional device pixel ratio, another desktop's face), the text shrinks
    // to stay inside its label.
    void helpTextStaysInsideItsLabel() {
        start();
        auto* help = window->findChild<QLabel*>("lblHelp");
        QFont larger = help->font();
        // A font 1.3 times as large stands in for a face that runs wider than the design's.
        larger.setPointSizeF(larger.pointSizeF() * 1.3);
        help->setFont(larger);
        const QImage image = help->grab().toImage();
        // The bottom right corner is taken as background, so any other colour counts as ink.
        const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
        int rightmostInk = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background) rightmostInk = std::max(rightmostInk, x);
        QVERIFY2(rightmostInk >= 0, "no text drawn");
        // The last column has to stay free of ink. Text cut off by the label's edge would normally
        // leave ink there: in an image 205 pixels wide, at x = 204.
        QVERIFY2(rightmostInk < image.width() - 1, qPrintable(QString::number(rightmostInk)));
    }

    void windowIsFixedAndTitled() {
        start();
        QCOMPARE(window->windowTitle(), QStringLiteral("MIDI Zelbrin by Orvad"));
        QCOMPARE(window->centralWidget()->size(), QSize(776, 376));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->font().bold());
        QCOMPARE(window->font().pointSizeF(), 8.25);
        QCOMPARE(window->findChild<QLabel*>("Label1")->text(), QStringLiteral("MIDI Device"));
        QCOMPARE(window->findChild<QLabel*>("Label2")->text(), QStringLiteral("Instrument"));
        // Black keys lie above the white ones.
        QWidget* client = window->centralWidget();
        // Among siblings the later child is drawn on top and gets the mouse first, so key 1 must
        // come after its white neighbour key 2.
        QVERIFY(client->children().indexOf(key(1)) > client->children().indexOf(key(2)));
    }

    // Behind a message box the window is inactive, and Windows' inactive palette gives
    // highlighted text the colour of text: every key's label must show all the same.
    void keyLabelsShowInAnInactiveWindow_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("white key") << 0;
        QTest::newRow("black key") << 1;
    }
    void keyLabelsShowInAnInactiveWindow() {
        QFETCH(int, index);
        start();
        QPalette palette = window->palette();
        // Imitates that palette on every platform by changing the inactive group alone. A black
        // key drawing its label from this group could get the text colour on a face of the same
        // colour.
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Inactive, QPalette::Text));
        window->setPalette(palette);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!window->isActiveWindow());

        PianoKey* shown = key(index);
        const QImage image = shown->grab().toImage();
        // The label's strip, inside the key's edges: its ink is not the face's colour.
        const int lineHeight = shown->fontMetrics().height();
        // One text line high, ending 10 pixels above the bottom, and 3 pixels in from either side.
        // On a black key 17 wide that leaves 11 columns, none of them on the bevel.
        const QRect strip(3, image.height() - lineHeight - 10, image.width() - 6, lineHeight);
        // Sampled from the middle of the key, a third of the way down, where neither bevel nor
        // label is drawn.
        const QRgb face = image.pixel(image.width() / 2, image.height() / 3);
        int ink = 0;
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int x = strip.left(); x <= strip.right(); ++x)
                if (image.pixel(x, y) != face) ++ink;
        QVERIFY2(ink > 10, qPrintable(QStringLiteral("%1 pixels of ink").arg(ink)));
    }

    // Windows' inactive palette gives a selection the window's colour, and a list without
    // the focus draws from it: the chosen instrument must show all the same.
    void chosenEntryShowsWithoutTheFocus() {
        const QPalette before = QApplication::palette();
        QPalette palette = before;
        palette.setColor(QPalette::Inactive, QPalette::Highlight,
                         palette.color(QPalette::Inactive, QPalette::Base));
        // Set for the whole application and before start(), so that the list is built under it.
        // The earlier palette is kept in order to be put back.
        QApplication::setPalette(palette);
        start();
        QListWidget* sounds = list("lst_sound_list");
        QVERIFY(!sounds->hasFocus());
        QCOMPARE(sounds->currentRow(), 0);
        const QImage image = sounds->viewport()->grab().toImage();
        const QRect row = sounds->visualItemRect(sounds->item(0));
        // The comparison is with the active group's highlight: a list without the focus must still
        // draw its selection in that colour.
        const QRgb highlight = sounds->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        int highlighted = 0;
        // Scans one line through the middle of the row. The entry's text covers part of it, hence
        // a quarter of the width is enough.
        for (int x = row.left(); x <= row.right(); ++x)
            if (image.pixel(x, row.center().y()) == highlight) ++highlighted;
        // Comes before the check on the count, because a failing QVERIFY2 returns from the
        // function and would leave the changed palette to the tests that follow.
        QApplication::setPalette(before);
        QVERIFY2(highlighted > row.width() / 4, qPrintable(QStringLiteral("%1 pixels").arg(highlighted)));
    }

    // Tab goes round the device list, the instrument list and the piano in three stops,
    // Shift+Tab the other way.
    void tabGoesRoundTheListsAndThePianoInThreeStops() {
        start();
        QCOMPARE(QApplication::focusWidget(), list("List1"));
        QStringList forward, backward;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << QApplication::focusWidget()->objectName();
        }
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(forward, (QStringList{"lst_sound_list", "key0", "List1", "lst_sound_list"}));
        QCOMPARE(backward, (QStringList{"List1", "key0", "lst_sound_list"}));
        QVERIFY(trace().isEmpty());
    }

    // A list that has the focus shows it: a frame in the selection's colour, gone once
    // the focus moves on.
    void aFocusedListShowsItsFocus() {
        start();
        auto frameInHighlight = [](QListWidget* l) {
            const QImage image = l->grab().toImage();
            const QRgb highlight = l->palette().color(QPalette::Active, QPalette::Highlight).rgb();
            int found = 0;
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, 0) == highlight && image.pixel(x, image.height() - 1) == highlight)
                    ++found;
            return found;
        };
        for (QListWidget* l : {list("List1"), list("lst_sound_list")}) {
            l->setFocus();
            QVERIFY2(frameInHighlight(l) > l->width() * 3 / 4, qPrintable(l->objectName()));
            key(0)->setFocus();
            QCOMPARE(frameInHighlight(l), 0);
        }
    }

    void keysAreAccessibleToggleButtons_data() {
        // The name is the computer key shown on the piano key and the description is its pitch:
        // index 5 is note 58, A#3, counting note 60 as C4.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pitch");
        QTest::newRow("Q") << 0 << "Q"
                           << "F3";
        QTest::newRow("4") << 5 << "4"
                           << "A#3";
        QTest::newRow("[") << 31 << "["
                           << "C6";
    }
    void keysAreAccessibleToggleButtons() {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, pitch);
        start();
        // Qt owns the interface and keeps it for later queries, so it must not be deleted here.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(key(index));
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), name);
        QCOMPARE(a->text(QAccessible::Description), pitch);
        QVERIFY(a->state().checkable);
        QVERIFY(!a->state().checked);
        // The same interface is asked again while the mouse holds the key, so the state has to
        // follow the key and not be a value fixed at the query.
        QTest::mousePress(key(index), Qt::LeftButton);
        QVERIFY(a->state().checked);
        QTest::mouseRelease(key(index), Qt::LeftButton);
    }

    void listsAndHelpExposeTheirTexts() {
        start();
        QAccessibleInterface* sounds = QAccessible::queryAccessibleInterface(list("lst_sound_list"));
        QVERIFY(sounds);
        QCOMPARE(sounds->text(QAccessible::Name), QStringLiteral("Instrument"));
        bool found = false;
        // The entries are looked for as children of the list's interface, since a screen reader
        // finds them that way. "Gun Shot" is the last instrument, row 127, and far out of view, so
        // entries must be exposed without being scrolled to.
        for (int i = 0; i < sounds->childCount() && !found; ++i)
            found = sounds->child(i)->text(QAccessible::Name) == QStringLiteral("Gun Shot");
        QVERIFY(found);
        QAccessibleInterface* help =
            QAccessible::queryAccessibleInterface(window->findChild<QLabel*>("lblHelp"));
        QVERIFY(help->text(QAccessible::Name).startsWith(QStringLiteral("1. Select Device")));
    }
};

ZELBRIN_QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
