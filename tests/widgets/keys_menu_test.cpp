// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's playing keys and Keys menu with the recording MIDI services: what
// reaches the device for Space, Page Up and Down, Up and Down, Esc, the menu's items,
// a device switch, the exit and the mouse options, and what the menu bar shows.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <map>
#include <memory>

#include "support/qt_warning_guard.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"
#include "ui/main_window.h"
#include "ui/piano_key.h"

using zelbrin::midi::RecordedCall;
using zelbrin::midi::RecordingMidiServices;
using zelbrin::midi::ServiceCall;
using zelbrin::ui::MainWindow;
using zelbrin::ui::PianoKey;

namespace {

// The low byte of the word is the first MIDI byte, so the text reads in the order the bytes are
// sent: 0x007F3590 becomes "90 35 7F 00", a note-on for note 53 at velocity 127. The fourth byte
// is printed as well, though it is 00 in every expected message here.
QString bytes(std::uint32_t word) {
    return QString::asprintf("%02X %02X %02X %02X", word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF,
                             (word >> 24) & 0xFF);
}

// The key names a step may use after press, release, click or repeat. A row that needs another key
// has to add it here first, or act fails the step.
const std::map<QString, Qt::Key> NamedKeys = {
    {"Q", Qt::Key_Q},         {"W", Qt::Key_W},           {"Space", Qt::Key_Space},
    {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown}, {"Up", Qt::Key_Up},
    {"Down", Qt::Key_Down},   {"Esc", Qt::Key_Escape},    {"[", Qt::Key_BracketLeft}};

}  // namespace

// Each test builds a window with its own starting state, drives it by key, mouse or menu, and
// compares what the recording services noted with literal lists. Steps are plain strings run by
// act, and trace turns the recorded calls into text. The window is made inside the tests rather
// than in init, because the starting state differs between them.
class KeysMenuTest : public QObject {
    Q_OBJECT

private:
    // The playing state is set before startUp, so that start-up already runs with it. The calls of
    // start-up are then forgotten, which leaves trace with only what the test itself causes; a
    // test of start-up's own calls can't use this helper.
    void start(zelbrin::piano::Playing playing = {}) {
        window = std::make_unique<MainWindow>(services, presenter);
        window->setPlaying(playing);
        window->startUp();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->focusFirstKey();
        forgetCalls();
    }

    // Clearing the calls also loses the Open calls from which trace learns which device a handle
    // belongs to. The handles still open are therefore noted first-hand here; without that, a
    // later message or close on them would be shown under device 0, the map's default. The cast to
    // a signed number makes the mapper's id read -1.
    void forgetCalls() {
        services.clearCalls();
        for (zelbrin::midi::MidiOutHandle h : services.openHandles())
            handles[h] = static_cast<std::int32_t>(*services.deviceOf(h));
    }

    // Widgets and menus are found by object name, and findChild gives null when no child has that
    // name, so a renamed object shows up as a null pointer in the tests that use it.
    PianoKey* key(int k) { return window->findChild<PianoKey*>(QStringLiteral("key%1").arg(k)); }
    QListWidget* list(const QString& name) { return window->findChild<QListWidget*>(name); }
    QMenu* menu(const char* name) { return window->findChild<QMenu*>(QString::fromLatin1(name)); }
    // The item of a Keys sub-menu whose value is value.
    QAction* item(const char* subMenu, int value) {
        // The match is on the action's data, not on its text, since the texts carry signs and
        // access-key marks. Channel items hold zero-based values: 2 stands for channel 3.
        for (QAction* a : menu(subMenu)->actions())
            if (a->data().toInt() == value) return a;
        // Reached when no item has the value; callers trigger the result at once, so a step must
        // name a value the menu holds.
        return nullptr;
    }
    QString shownState() { return window->findChild<QLabel*>(QStringLiteral("lblPlaying"))->text(); }

    // Replays the recorded calls in order, following opens as it goes, so that each message is
    // named with the device its handle stood for at that moment. Calls of other kinds are left out
    // of the list.
    QStringList trace() const {
        // A copy, so that opens met during the replay leave the member as forgetCalls set it, and
        // calling trace again gives the same list.
        std::map<zelbrin::midi::MidiOutHandle, int> deviceOf = handles;
        QStringList out;
        for (const RecordedCall& call : services.calls()) {
            if (call.call == ServiceCall::Open) {
                deviceOf[call.handle] = static_cast<std::int32_t>(call.deviceId);
                out << QStringLiteral("open %1").arg(static_cast<std::int32_t>(call.deviceId));
            } else if (call.call == ServiceCall::Close) {
                out << QStringLiteral("close %1").arg(deviceOf[call.handle]);
            } else if (call.call == ServiceCall::ShortMsg) {
                out << QStringLiteral("%1 to %2").arg(bytes(call.message)).arg(deviceOf[call.handle]);
            }
        }
        return out;
    }

    // The receiver is looked up anew for each event, as a real keyboard's would be: a press and
    // its release reach different widgets if the focus moves in between.
    void sendKey(QEvent::Type type, Qt::Key qtKey, bool autoRepeat = false) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        // A key code below 0x80 equals its character, so Key_Q (0x51) gives "q" and the bracket
        // gives "[". Page Up, the arrows and Esc have codes far above that and carry no text.
        const QString text = qtKey == Qt::Key_Space ? QStringLiteral(" ")
                             : qtKey < 0x80         ? QString(QChar(qtKey)).toLower()
                                                    : QString();
        // sendEvent delivers before it returns and does not take the event over, so the event can
        // live on the stack.
        QKeyEvent event(type, qtKey, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(target, &event);
    }

    QPoint inWindow(QWidget* w, QPoint p) { return w->mapTo(window.get(), p); }

    // One user action, as the steps of keysAndMenusSendExactly name them.
    void act(const QString& step) {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString& verb = words[0];
        const QString arg = words.value(1);
        if (verb == "press" || verb == "release" || verb == "click" || verb == "repeat") {
            // The check comes before the lookup because at() would throw on an unknown name; this
            // way the failure names the step.
            QVERIFY2(NamedKeys.count(arg), qPrintable(step));
            const Qt::Key k = NamedKeys.at(arg);
            if (verb == "repeat") {
                // X11's auto-repeat without detectable repeats: a release and a press, both flagged.
                sendKey(QEvent::KeyRelease, k, true);
                sendKey(QEvent::KeyPress, k, true);
                return;
            }
            // A click passes both conditions and sends the press and then the release; press and
            // release each pass one.
            if (verb != "release") sendKey(QEvent::KeyPress, k);
            if (verb != "press") sendKey(QEvent::KeyRelease, k);
        } else if (verb == "mouse+") {
            QTest::mousePress(key(arg.toInt()), Qt::LeftButton);
        } else if (verb == "mouse-") {
            QTest::mouseRelease(key(arg.toInt()), Qt::LeftButton);
        } else if (verb == "focus") {
            list(arg)->setFocus();
        } else if (verb == "device") {
            // An item view gets its mouse events through its viewport, and visualItemRect is in
            // the viewport's coordinates. The number is the row, not the device id: the mapper is
            // in row 0, so "device 1" opens device 0.
            QListWidget* devices = list("List1");
            QTest::mouseClick(devices->viewport(), Qt::LeftButton, {},
                              devices->visualItemRect(devices->item(arg.toInt())).center());
        } else if (verb == "octave") {
            item("mnuOctave", arg.toInt())->trigger();
        } else if (verb == "velocity") {
            item("mnuVelocity", arg.toInt())->trigger();
        } else if (verb == "channel") {
            // Steps count channels from 1 as the user does, the items from 0: "channel 3" looks
            // for 2, which is also the low digit of the status byte B2.
            item("mnuChannel", arg.toInt() - 1)->trigger();
        } else if (verb == "menu") {
            window->findChild<QAction*>(arg)->trigger();
        } else if (verb == "away") {
            // The other window deletes itself once closed, so it must not be touched after
            // close(). The wait for the main window to become inactive comes before that, so that
            // the loss of the keyboard has really happened. The focus then goes back to the piano
            // for the steps that follow.
            auto* other = new QWidget;
            other->setAttribute(Qt::WA_DeleteOnClose);
            other->show();
            other->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(other));
            QTRY_VERIFY(!window->isActiveWindow());
            other->close();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            window->focusFirstKey();
        } else if (verb == "exit") {
            window->mnuexit()->trigger();
        } else {
            QFAIL(qPrintable("no such step: " + step));
        }
    }

    // Declared before the window, which is built on references to the services and the presenter:
    // members are destroyed in reverse order, so the window goes first.
    RecordingMidiServices services;
    zelbrin::testing::RecordingPresenter presenter;
    std::unique_ptr<MainWindow> window;
    // The device of each handle open at the last forgetCalls, the starting point for trace.
    std::map<zelbrin::midi::MidiOutHandle, int> handles;

private slots:
    void init() {
        services.setMapper("MIDI Mapper");
        services.addPort("Synth");
        services.addPort("Port B");
    }
    // The window is destroyed before the services are replaced, because it still refers to them.
    // Fresh services drop the ports and the recorded calls, so that init starts from nothing.
    void cleanup() {
        window.reset();
        handles.clear();
        services = RecordingMidiServices();
        presenter.boxes.clear();
    }

    // Rows: what the user does, from the piano with the focus on key 0 after start-up on
    // the mapper (-1), against every call that reaches a device. Faults guarded: the pedal
    // repeated by auto-repeat or stuck (a release that goes elsewhere, a switch, the exit,
    // the keyboard lost); a held key's note-off at the new octave; a list's moves taken
    // for the velocity or the octave; a menu item that does nothing or sends on the old
    // channel; Esc missing a held note.
    void keysAndMenusSendExactly_data() {
        // To read the rows: key 0 is note 53 (35 in hex) at octave 0, Q plays key 0, and each
        // octave adds or takes 12. A note-off is sent as a note-on with velocity 0. B0 40 is the
        // sustain pedal, B0 7B all notes off, and the number after "to" is the device.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        // Six key events, of which only the first and the last may send anything.
        QTest::newRow("Space with X11's repeats")
            << QStringList{"press Space", "repeat Space", "repeat Space", "release Space"}
            << QStringList{"B0 40 7F 00 to -1", "B0 40 00 00 to -1"};
        // Page Up makes Q note 53 + 12 = 65 (41 in hex). Its release after Page Down must still
        // end 65, not 53, or the note would hang; only the next press uses the new octave.
        QTest::newRow("Page Up; Q held across Page Down")
            << QStringList{"press PgUp", "press Q", "click PgDn", "release Q", "click Q"}
            << QStringList{"90 41 7F 00 to -1", "90 41 00 00 to -1", "90 35 7F 00 to -1",
                           "90 35 00 00 to -1"};
        // Two steps down take the velocity from 127 to 112 and then 96 (60 in hex); one up returns
        // it to 112 (70). Key 31 is note 53 + 31 = 84 (54).
        QTest::newRow("Down twice, Up once")
            << QStringList{"click Down", "click Down", "click Q", "click Up", "mouse+ 31", "mouse- 31"}
            << QStringList{"90 35 60 00 to -1", "90 35 00 00 to -1", "90 54 70 00 to -1",
                           "90 54 00 00 to -1"};
        // Esc is a key-down of the piano too: the mouse's release then ends the key looked
        // up last (none: note 52) before its own.
        QTest::newRow("Esc with a key and the mouse held")
            << QStringList{"press Q", "mouse+ 31", "click Esc", "mouse- 31", "release Q"}
            << QStringList{"90 35 7F 00 to -1", "90 54 7F 00 to -1", "90 35 00 00 to -1",
                           "90 54 00 00 to -1", "B0 40 00 00 to -1", "B0 7B 00 00 to -1",
                           "90 34 00 00 to -1", "90 54 00 00 to -1", "90 35 00 00 to -1"};
        // In the sound list Down selects program 1; in List1 it moves from the mapper to device 0,
        // which then gets the bank and program anew. Just one of the two clicks on Q sounds, still
        // as note 53 at velocity 127, so Down changed neither octave nor velocity.
        QTest::newRow("Down in a list is its move")
            << QStringList{"focus lst_sound_list", "click Down", "focus List1",
                           "click Down",           "click Q",    "click Q"}
            << QStringList{"B0 00 00 00 to -1", "C0 01 00 00 to -1", "close -1",         "open 0",
                           "B0 00 00 00 to 0",  "C0 01 00 00 to 0",  "90 35 7F 00 to 0", "90 35 00 00 to 0"};
        QTest::newRow("Space pressed in a list, released on the piano")
            << QStringList{"focus List1", "press Space", "release Space"}
            << QStringList{"B0 40 7F 00 to -1", "B0 40 00 00 to -1"};
        // The held note and the pedal are ended on the old device before it closes, since nothing
        // could reach it afterwards. The late releases then go to the new device.
        QTest::newRow("sustain across a device switch")
            << QStringList{"press Space", "press Q", "device 1", "release Space", "release Q"}
            << QStringList{"B0 40 7F 00 to -1", "90 35 7F 00 to -1", "90 35 00 00 to -1",
                           "B0 40 00 00 to -1", "close -1",          "open 0",
                           "B0 00 00 00 to 0",  "C0 00 00 00 to 0",  "B0 40 00 00 to 0",
                           "90 35 00 00 to 0"};
        // The pedal goes up when the window loses the keyboard; the release that comes later must
        // not send it a second time.
        QTest::newRow("the keyboard lost with Space held")
            << QStringList{"press Space", "away", "release Space"}
            << QStringList{"B0 40 7F 00 to -1", "B0 40 00 00 to -1"};
        QTest::newRow("the exit with Space held")
            << QStringList{"press Space", "exit"}
            << QStringList{"B0 40 7F 00 to -1", "B0 40 00 00 to -1", "close -1"};
        // The new channel gets its bank and program before any note, as MIDI keeps a program per
        // channel. Choosing channel 3 again at the end sends nothing.
        QTest::newRow("channel 3 from the menu: the instrument, then all of it there")
            << QStringList{"channel 3", "click Q", "click Space", "click Esc", "channel 3"}
            << QStringList{"B2 00 00 00 to -1", "C2 00 00 00 to -1", "92 35 7F 00 to -1",
                           "92 35 00 00 to -1", "B2 40 7F 00 to -1", "B2 40 00 00 to -1",
                           "B2 40 00 00 to -1", "B2 7B 00 00 to -1"};
        // The lowest note is 53 - 48 = 5, at velocity 16 (10 in hex). The bracket is key 31, so at
        // octave 3 it gives 53 + 36 + 31 = 120 (78), still within MIDI's 127.
        QTest::newRow("the menu's lowest octave and softest velocity")
            << QStringList{"octave -4", "velocity 16", "mouse+ 0", "mouse- 0", "octave 3", "click ["}
            << QStringList{"90 05 10 00 to -1", "90 05 00 00 to -1", "90 78 10 00 to -1",
                           "90 78 00 00 to -1"};
        // The item and Space share one pedal: after Space puts it down, the item lifts it, and the
        // release of Space finds it up and sends nothing.
        QTest::newRow("the menu's Sustain goes down and up")
            << QStringList{"menu mnuSustain", "menu mnuSustain", "press Space", "menu mnuSustain",
                           "release Space"}
            << QStringList{"B0 40 7F 00 to -1", "B0 40 00 00 to -1", "B0 40 7F 00 to -1",
                           "B0 40 00 00 to -1"};
        QTest::newRow("the menu's All Notes Off with Q held")
            << QStringList{"press Q", "menu mnuAllNotesOff", "release Q"}
            << QStringList{"90 35 7F 00 to -1", "90 35 00 00 to -1", "B0 40 00 00 to -1", "B0 7B 00 00 to -1",
                           "90 35 00 00 to -1"};
    }
    void keysAndMenusSendExactly() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        start();
        for (const QString& step : steps) {
            act(step);
            // A failed check inside act leaves only act itself, so the loop has to ask and stop;
            // otherwise the remaining steps would run on a broken state.
            if (QTest::currentTestFailed()) return;
        }
        QCOMPARE(trace(), expected);
        QVERIFY(presenter.boxes.empty());
    }

    // Started with --channel 3 --octave -1 --velocity 100: start-up's program changes go
    // on channel 3, and so does what the keys play.
    void theCommandLinesPlayingFromStartUp() {
        // Built here and not by start, which would forget the very calls compared below. No
        // handles are noted yet, so trace takes the devices from the recorded opens.
        window = std::make_unique<MainWindow>(services, presenter);
        window->setPlaying({.octave = -1, .velocity = 100, .channel = 2});
        window->startUp();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(trace(), (QStringList{"open 0", "B2 00 00 00 to 0", "C2 00 00 00 to 0", "close 0", "open -1",
                                       "B2 00 00 00 to -1", "C2 00 00 00 to -1"}));
        QCOMPARE(shownState(), QStringLiteral("Octave -1   Velocity 100   Channel 3"));
        forgetCalls();
        window->focusFirstKey();
        act("click Q");
        act("click Up");
        act("click Q");
        // Q is now 53 - 12 = 41 (29 in hex). Up takes velocity 100 (64) to 112 (70), the next
        // value of the menu, and not to 116.
        QCOMPARE(trace(), (QStringList{"92 29 64 00 to -1", "92 29 00 00 to -1", "92 29 70 00 to -1",
                                       "92 29 00 00 to -1"}));
    }

    // Through the window, so that the toolkit decides which key each event reaches.
    void glideSlidesFromKeyToKey_data() {
        QTest::addColumn<bool>("glide");
        QTest::addColumn<QStringList>("expected");
        // Keys 2, 4 and 5 are notes 55, 57 and 58 (37, 39, 3A in hex). Each note ends before the
        // next begins, so a glide never holds two.
        QTest::newRow("glide on") << true << QStringList{"90 37 7F 00", "90 37 00 00", "90 39 7F 00",
                                                         "90 39 00 00", "90 3A 7F 00", "90 3A 00 00"};
        QTest::newRow("glide off: the first key only") << false << QStringList{"90 37 7F 00", "90 37 00 00"};
    }
    void glideSlidesFromKeyToKey() {
        QFETCH(bool, glide);
        QFETCH(QStringList, expected);
        start();
        if (glide) window->findChild<QAction*>("mnuGlide")->trigger();
        // Events go to the native window, not to a key, so Qt's own mouse handling chooses the
        // receiver. The handle exists only because start has shown the window.
        QWindow* w = window->windowHandle();
        // Key 2 (white), then key 4 (white, low where no black key reaches), then key 5 (black).
        const QPoint onKey4 = inWindow(key(4), QPoint(key(4)->width() / 2, key(4)->height() - 10));
        const QPoint onKey5 = inWindow(key(5), key(5)->rect().center());
        QTest::mousePress(w, Qt::LeftButton, {}, inWindow(key(2), QPoint(key(2)->width() / 2, 120)));
        QTest::mouseMove(w, onKey4);
        QTest::mouseMove(w, onKey5);
        QTest::mouseMove(w, inWindow(window->centralWidget(), QPoint(700, 300)));  // off the keys
        // The button is released over key 5 after the mouse has left the keys; no new note may
        // come from that.
        QTest::mouseRelease(w, Qt::LeftButton, {}, onKey5);
        QStringList sent;
        for (std::uint32_t word : services.messages()) sent << bytes(word);
        QCOMPARE(sent, expected);
        for (int k : {2, 4, 5}) QVERIFY(!key(k)->isChecked());
    }

    // Soft at the top of a key, loud at its bottom; off, every click is the velocity.
    void velocityFromWhereTheMousePresses_data() {
        // The top gives 1 and not 0, as a note-on with velocity 0 would be a note-off. Halfway
        // down a white key, 72 of 144, gives 64, midway between 1 and 127. A black key reaches 127
        // at its own bottom, 88.
        QTest::addColumn<bool>("byPosition");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("velocity");
        QTest::newRow("white key's top") << true << 7 << 0 << 1;
        QTest::newRow("white key's middle") << true << 7 << 72 << 64;
        QTest::newRow("white key's bottom") << true << 7 << 144 << 127;
        QTest::newRow("black key's bottom") << true << 8 << 88 << 127;
        QTest::newRow("black key's top") << true << 8 << 0 << 1;
        QTest::newRow("off: the top") << false << 7 << 0 << 127;
    }
    void velocityFromWhereTheMousePresses() {
        QFETCH(bool, byPosition);
        QFETCH(int, k);
        QFETCH(int, y);
        QFETCH(int, velocity);
        start();
        if (byPosition) window->findChild<QAction*>("mnuVelocityByPosition")->trigger();
        const QPoint at(key(k)->width() / 2, y);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, inWindow(key(k), at));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, inWindow(key(k), at));
        // The expected words are put together low byte first, as bytes reads them: key 7 is note
        // 60 (3C in hex), so a full-velocity press is "90 3C 7F 00".
        const unsigned note = 53u + unsigned(k);
        QCOMPARE(trace(), (QStringList{bytes(0x90u | note << 8 | unsigned(velocity) << 16) + " to -1",
                                       bytes(0x90u | note << 8) + " to -1"}));
    }

    // The state shows at the menu bar's right end and in the menu's checks, as the user
    // set it; the Sustain item is checked while the pedal is down.
    void theStateShowsWithoutOpeningAMenu() {
        start();
        QCOMPARE(shownState(), QStringLiteral("Octave 0   Velocity 127   Channel 1"));
        act("click PgUp");
        act("click Down");
        act("channel 10");
        QCOMPARE(shownState(), QStringLiteral("Octave +1   Velocity 112   Channel 10"));
        // Lists the texts of all checked items, so comparing with a one-entry list also proves
        // that the former choice was unchecked. The texts keep the ampersand that marks the access
        // key.
        auto checked = [this](const char* subMenu) {
            QStringList out;
            for (QAction* a : menu(subMenu)->actions())
                if (a->isChecked()) out << a->text();
            return out;
        };
        QCOMPARE(checked("mnuOctave"), QStringList{"+&1"});
        QCOMPARE(checked("mnuVelocity"), QStringList{"11&2"});
        QCOMPARE(checked("mnuChannel"), QStringList{"1&0"});
        QAction* sustain = window->findChild<QAction*>("mnuSustain");
        QVERIFY(!sustain->isChecked());
        act("press Space");
        QVERIFY(sustain->isChecked());
        act("release Space");
        QVERIFY(!sustain->isChecked());
    }

    // The Keys menu: between Demo and Exit, every item with an access key, in its order;
    // the options start off.
    void theKeysMenuHoldsItAll() {
        start();
        QStringList items;
        for (QAction* a : window->mnuKeys()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->menu() ? "[menu]" : ""));
        // The part after a tab in an action's text is shown as its shortcut, so Space and Esc are
        // part of what is compared.
        QCOMPARE(items,
                 (QStringList{"&Octave[menu]", "&Velocity[menu]", "&Channel[menu]", "-", "&Sustain\tSpace",
                              "Velocity by &Position", "&Glide", "-", "&All Notes Off\tEsc"}));
        QStringList octaves, velocities, channels;
        for (QAction* a : menu("mnuOctave")->actions()) octaves << a->text();
        for (QAction* a : menu("mnuVelocity")->actions()) velocities << a->text();
        for (QAction* a : menu("mnuChannel")->actions()) channels << a->text();
        QCOMPARE(octaves, (QStringList{"-&4", "-&3", "-&2", "-&1", "&0", "+&1", "+&2", "+&3"}));
        // 112 and 127 mark their last digit because 16 already has the 1; that gives each velocity
        // an access key of its own.
        QCOMPARE(velocities, (QStringList{"&16", "&32", "&48", "&64", "&80", "&96", "11&2", "12&7"}));
        QCOMPARE(channels.size(), 16);
        QCOMPARE(channels.first(), QStringLiteral("&1"));
        QCOMPARE(channels.last(), QStringLiteral("1&6"));
        QVERIFY(!window->findChild<QAction*>("mnuGlide")->isChecked());
        QVERIFY(!window->findChild<QAction*>("mnuVelocityByPosition")->isChecked());
    }

    // The state fits the bar's right end, whole and beside the menus, and adds nothing to
    // the bar's height: the window keeps its size.
    void theStateFitsTheMenuBar() {
        // Values with a sign, three digits and two digits, so that the label has a long text to
        // fit.
        start({.octave = -4, .velocity = 100, .channel = 15});
        QMenuBar* bar = window->menuBar();
        auto* label = window->findChild<QLabel*>(QStringLiteral("lblPlaying"));
        QCOMPARE(label->text(), QStringLiteral("Octave -4   Velocity 100   Channel 16"));
        QVERIFY(label->isVisible());
        QVERIFY(bar->rect().contains(label->geometry()));
        // A label narrower than its text's advance would show it cut off.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        QVERIFY(label->geometry().left() > bar->actionGeometry(window->mnuexit()).right());
        // A bar with the same font and titles but no label gives the height to compare with, so
        // the test holds for whatever font and style are in use.
        QMenuBar plain;
        plain.setFont(bar->font());
        for (QAction* a : bar->actions()) plain.addAction(a->text());
        QCOMPARE(bar->height(), plain.sizeHint().height());
        QCOMPARE(window->centralWidget()->size(), QSize(776, 376));
    }
};

ZELBRIN_QTEST_MAIN(KeysMenuTest)
#include "keys_menu_test.moc"
