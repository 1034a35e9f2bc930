// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window against the reference model: thousands of random user events
// (keys with X11's auto-repeat, Tab, Shift and Ctrl, presses, double clicks and drags with
// any button, list clicks, the demo lock) go through the window as toolkit events, and
// after each one the keys' looks, the focus, the lists' choices and every call that
// reached the MIDI device must be what the model says. A failure names the seed, the
// event and the events before it; ZELBRIN_MODEL_SEED replays a seed, ZELBRIN_MODEL_EVENTS
// changes the count.
#include "model/piano_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/qt_warning_guard.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"
#include "ui/main_window.h"
#include "ui/piano_key.h"

using zelbrin::midi::RecordedCall;
using zelbrin::midi::RecordingMidiServices;
using zelbrin::midi::ServiceCall;
using zelbrin::model::Control;
using zelbrin::model::ListMove;
using zelbrin::model::PianoModel;
using zelbrin::ui::MainWindow;
using zelbrin::ui::PianoKey;

namespace {

// splitmix64: the same sequence from a seed on every platform and library.
class Random {
public:
    // Any seed will do, zero included, because the state moves on before its first use.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state steps by an odd constant, so it passes through all 2^64 values before it repeats.
    // The mixing works on the copy z and never feeds back into the state.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must be positive, since zero would divide by zero. Each call uses up one
    // number of the sequence, so a draw added or removed anywhere in the test changes every later
    // event of a given seed.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // chance(10) is true for the draws 0 to 9 out of 0 to 99.
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

// A physical key of a US keyboard as X11 reports it: keycode, the keysym and text
// without and with Shift, and the computer-key code the piano's table knows it by. The
// table is written in Windows' virtual-key codes, so on Windows the code is the key's
// virtual-key code too, but with Shift on the number pad (shiftedVirtualKey); there the
// scan code is X11's keycode less 8.
struct PhysicalKey {
    // Appears in the event descriptions and is also what the test looks Shift, Ctrl and Tab up by.
    const char* name;
    quint32 keycode;
    quint32 plainSym, shiftedSym;
    // The Qt key with Shift held also decides the list move the model is told of, so keypad 1
    // counts as End when shifted.
    int plainQtKey, shiftedQtKey;
    QString plainText, shiftedText;
    // The model gets this same code for press and release, whatever Shift does in between, so both
    // halves of a keystroke match up.
    std::int16_t code;
    bool keypad = false;
    // Zero means that Shift leaves the virtual-key code alone, and the plain code is then used.
    quint32 shiftedVirtualKey = 0;
};

// The keys whose handling depends on more than their code: Shift and Ctrl change the events that
// follow, and Tab moves the focus.
enum class Special { None, Shift, Ctrl, Tab };

// Builds a key that types one Latin-1 character. The casts through unsigned char keep a character
// above 127 from turning into a huge keysym by sign extension.
PhysicalKey printable(const char* name, quint32 keycode, char plain, char shifted, std::int16_t code) {
    // Qt names a letter key by its capital, shifted or not: 'q' (0x71) becomes 0x51. Other
    // characters serve as their own key value, so '2' and '@' give two different Qt keys for one
    // physical key.
    auto qtKey = [](char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : static_cast<int>(c); };
    return {name,
            keycode,
            quint32(static_cast<unsigned char>(plain)),
            quint32(static_cast<unsigned char>(shifted)),
            qtKey(plain),
            qtKey(shifted),
            QString(QChar::fromLatin1(plain)),
            QString(QChar::fromLatin1(shifted)),
            code};
}

// The keys stand in the order of the model's KeyCodes, lowest piano key first, which makes the two
// tables easy to compare. Each code here must be in that table, or the key would play nothing.
std::vector<PhysicalKey> tableKeys() {
    return {printable("Q", 24, 'q', 'Q', 81),  printable("2", 11, '2', '@', 50),
            printable("W", 25, 'w', 'W', 87),  printable("3", 12, '3', '#', 51),
            printable("E", 26, 'e', 'E', 69),  printable("4", 13, '4', '$', 52),
            printable("R", 27, 'r', 'R', 82),  printable("Z", 52, 'z', 'Z', 90),
            printable("S", 39, 's', 'S', 83),  printable("X", 53, 'x', 'X', 88),
            printable("D", 40, 'd', 'D', 68),  printable("C", 54, 'c', 'C', 67),
            printable("V", 55, 'v', 'V', 86),  printable("G", 42, 'g', 'G', 71),
            printable("B", 56, 'b', 'B', 66),  printable("H", 43, 'h', 'H', 72),
            printable("N", 57, 'n', 'N', 78),  printable("J", 44, 'j', 'J', 74),
            printable("M", 58, 'm', 'M', 77),  printable(",", 59, ',', '<', 188),
            printable("L", 46, 'l', 'L', 76),  printable(".", 60, '.', '>', 190),
            printable(";", 47, ';', ':', 186), printable("/", 61, '/', '?', 191),
            printable("U", 30, 'u', 'U', 85),  printable("8", 17, '8', '*', 56),
            printable("I", 31, 'i', 'I', 73),  printable("9", 18, '9', '(', 57),
            printable("O", 32, 'o', 'O', 79),  printable("0", 19, '0', ')', 48),
            printable("P", 33, 'p', 'P', 80),  printable("[", 34, '[', '{', 219)};
}

// Keys the table lacks, Shift, Ctrl and Tab among them.
std::vector<PhysicalKey> otherKeys() {
    // None of these codes is in KeyCodes, so these keys sound no note by themselves. Space is here
    // as well because it works the pedal instead.
    std::vector<PhysicalKey> keys = {printable("A", 38, 'a', 'A', 65), printable("F", 41, 'f', 'F', 70),
                                     printable("K", 45, 'k', 'K', 75), printable("T", 28, 't', 'T', 84),
                                     printable("Y", 29, 'y', 'Y', 89), printable("1", 10, '1', '!', 49),
                                     printable("5", 14, '5', '%', 53), printable("6", 15, '6', '^', 54),
                                     printable("7", 16, '7', '&', 55), printable("Space", 65, ' ', ' ', 32)};
    keys.push_back({"Esc", 9, 0xFF1B, 0xFF1B, Qt::Key_Escape, Qt::Key_Escape, "\x1b", "\x1b", 27});
    // One physical key with two roles: plain it types "1" and is no list move, with Shift it
    // becomes End and types nothing. The model is still given code 97 both times; the move travels
    // separately.
    keys.push_back({"keypad 1", 87, 0xFFB1, 0xFF9C, Qt::Key_1, Qt::Key_End, "1", "", 97, true, 0x23});
    keys.push_back({"Shift", 50, 0xFFE1, 0xFFE1, Qt::Key_Shift, Qt::Key_Shift, "", "", 16});
    keys.push_back({"Ctrl", 37, 0xFFE3, 0xFFE3, Qt::Key_Control, Qt::Key_Control, "", "", 17});
    // Shift turns the key into Backtab, which is how Qt moves the focus backwards.
    keys.push_back({"Tab", 23, 0xFF09, 0xFE20, Qt::Key_Tab, Qt::Key_Backtab, "\t", "\t", 9});
    // The moves of a list that has the focus (Shift+keypad 1 above is End).
    keys.push_back({"Up", 111, 0xFF52, 0xFF52, Qt::Key_Up, Qt::Key_Up, "", "", 38});
    keys.push_back({"Down", 116, 0xFF54, 0xFF54, Qt::Key_Down, Qt::Key_Down, "", "", 40});
    keys.push_back({"Home", 110, 0xFF50, 0xFF50, Qt::Key_Home, Qt::Key_Home, "", "", 36});
    return keys;
}

// Writes a packed MIDI message low byte first, the order in which its bytes are sent. For example
// 0x007F3590 becomes "90 35 7F 00", the model's notation for a note-on of note 53 at velocity 127.
QString bytes(std::uint32_t word) {
    return QString::asprintf("%02X %02X %02X %02X", word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF,
                             (word >> 24) & 0xFF);
}

// A variable that is missing or is not a decimal number falls back to the clock, so ordinary runs
// differ from each other. Zero is accepted as a seed.
std::uint64_t seedFromEnvironment() {
    bool ok = false;
    const qulonglong given = qEnvironmentVariable("ZELBRIN_MODEL_SEED").toULongLong(&ok);
    if (ok) return given;
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// Zero, a negative number and text that is not a number all give the default, so a run has at
// least one event.
int eventsFromEnvironment() {
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("ZELBRIN_MODEL_EVENTS", &ok);
    return ok && given > 0 ? given : 20000;
}

}  // namespace

// Each event goes to the window first and then to the model, and differences() compares the two.
// The helpers share the modifier flags and the position in the recorded calls, so the order of
// delivering, modelling and updating the flags matters.
class PianoModelTest : public QObject {
    Q_OBJECT

private:
    // The window's side of one comparison; empty when it agrees with the model.
    QStringList differences() {
        // Looking uses up the device calls on both sides, so this runs exactly once per event; a
        // second look would compare two empty lists and hide a mistake.
        QStringList out;
        QStringList expected;
        for (const std::string& line : model_.takeCalls()) expected << QString::fromStdString(line);
        const QStringList actual = newCalls();
        // The two lists must be equal as a whole, so a call that is missing, doubled or out of
        // order counts as a difference, not just a wrong one.
        if (actual != expected)
            out << QStringLiteral("device calls: expected [%1], got [%2]")
                       .arg(expected.join(QStringLiteral(", ")), actual.join(QStringLiteral(", ")));
        QStringList looks;
        // Every key is checked, not just the one the event was about, so a change that spills over
        // to another key is found too.
        for (int k = 0; k < zelbrin::model::Keys; ++k) {
            const int shown = key(k)->isChecked() ? 1 : 0;
            if (shown != model_.value(k))
                looks << QStringLiteral("key%1 shows %2, expected %3").arg(k).arg(shown).arg(model_.value(k));
        }
        if (!looks.isEmpty()) out << looks.join(QStringLiteral("; "));
        // Compared by widget, not by name; the names serve the message. With no focus at all this
        // is null, which matches no expected widget.
        const QWidget* focus = QApplication::focusWidget();
        if (focus != widgetOf(model_.focus()))
            out << QStringLiteral("focus on %1, expected %2")
                       .arg(focus ? focus->objectName() : QStringLiteral("nothing"),
                            QString::fromStdString(model_.focus().name()));
        for (const auto& [list, row] :
             {std::pair{devices_, model_.deviceRow()}, std::pair{sounds_, model_.soundRow()}}) {
            // The chosen entry is the current one and the only one shown selected.
            const QList<QListWidgetItem*> selected = list->selectedItems();
            // The order of the tests matters: front() is reached only once the selection is known
            // to hold exactly one item, as it must not be called on an empty list.
            if (list->currentRow() != row || selected.size() != 1 || list->row(selected.front()) != row)
                out << QStringLiteral("%1 has row %2 current and %3 selected, expected row %4")
                           .arg(list->objectName())
                           .arg(list->currentRow())
                           .arg(selected.size() == 1
                                    ? QStringLiteral("row %1").arg(list->row(selected.front()))
                                    : QStringLiteral("%1 rows").arg(selected.size()))
                           .arg(row);
        }
        // No event of the run is expected to raise an error box. One that appears stays in the
        // presenter and is reported with the next comparison.
        if (!presenter_.boxes.empty())
            out << QStringLiteral("an error box: %1").arg(QString::fromStdString(presenter_.boxes.front()));
        return out;
    }

    // The calls the services saw since the last look, in the model's notation.
    QStringList newCalls() {
        // seenCalls_ marks how far the recording has been read. The loop moves it to the end, so
        // each call is reported once.
        QStringList out;
        const std::vector<RecordedCall>& calls = services_.calls();
        for (; seenCalls_ < calls.size(); ++seenCalls_) {
            const RecordedCall& call = calls[seenCalls_];
            switch (call.call) {
                case ServiceCall::Open:
                    // Later closes and messages name just a handle, so the device behind it is
                    // noted at the open. Reading the id as signed makes the mapper's id the -1
                    // that the model uses.
                    deviceOf_[call.handle] = static_cast<std::int32_t>(call.deviceId);
                    out << QStringLiteral("open %1").arg(static_cast<std::int32_t>(call.deviceId));
                    break;
                case ServiceCall::Close:
                    // The entry stays in the map after a close; if the same handle is given out
                    // again, its next open overwrites it.
                    out << QStringLiteral("close %1").arg(deviceOf_[call.handle]);
                    break;
                case ServiceCall::ShortMsg:
                    // A message sent without a handle is shown as going to "none" instead of being
                    // looked up, because the lookup would add an entry and answer 0, the id of a
                    // real port.
                    out << QStringLiteral("%1 to %2")
                               .arg(bytes(call.message), call.handle ? QString::number(deviceOf_[call.handle])
                                                                     : QStringLiteral("none"));
                    break;
                default:
                    // A call of another kind is kept in its own wording, so that it shows up as a
                    // difference rather than vanishing.
                    out << QString::fromStdString(call.toString());
                    break;
            }
        }
        return out;
    }

    // k must be 0 to 31, and the pointers are valid only between startWindow() and cleanup().
    PianoKey* key(int k) const { return keys_[static_cast<std::size_t>(k)]; }
    // Turns the model's idea of the focus into the real widget, so that differences() can compare
    // pointers.
    QWidget* widgetOf(const zelbrin::model::Focus& f) const {
        switch (f.control) {
            case Control::DeviceList:
                return devices_;
            case Control::SoundList:
                return sounds_;
            case Control::Key:
                return key(f.key);
        }
        return nullptr;
    }
    QListWidget* listOf(Control c) const { return c == Control::DeviceList ? devices_ : sounds_; }

    // Mouse events are sent to the native window, not to a widget, so every point has to be in the
    // window's coordinates first.
    QPoint inWindow(const QWidget* w, QPoint p) const { return w->mapTo(window_.get(), p); }
    // keyAt() counts from the corner of the client area, which is the central widget here, and
    // that corner need not be the window's own.
    QPoint clientPoint(int x, int y) const { return inWindow(window_->centralWidget(), QPoint(x, y)); }

    // The flags change after an event has been delivered and modelled, so the press of Shift does
    // not carry Shift yet, while its release still does.
    Qt::KeyboardModifiers modifiers() const {
        Qt::KeyboardModifiers mods;
        if (shiftHeld_) mods |= Qt::ShiftModifier;
        if (ctrlHeld_) mods |= Qt::ControlModifier;
        return mods;
    }
    QString modifierNote() const {
        if (shiftHeld_ && ctrlHeld_) return QStringLiteral(" (shift+ctrl)");
        if (shiftHeld_) return QStringLiteral(" (shift)");
        if (ctrlHeld_) return QStringLiteral(" (ctrl)");
        return {};
    }

    // One X11 key event, delivered as the window system delivers it: shortcut override
    // first, then the key event to the widget with the focus.
    bool deliverKey(bool press, const PhysicalKey& k, bool autoRepeat) {
        // Without a focus widget there is nowhere to send the key. The false result fails the
        // caller's QVERIFY, so the model never gets ahead of a window that saw nothing.
        QWidget* target = QApplication::focusWidget();
        if (!target) return false;
        Qt::KeyboardModifiers mods = modifiers();
        if (k.keypad) mods |= Qt::KeypadModifier;
        const int qtKey = shiftHeld_ ? k.shiftedQtKey : k.plainQtKey;
        QString text = shiftHeld_ ? k.shiftedText : k.plainText;
        if (ctrlHeld_) {
            // X11 types control characters for the letters and Escape for "[", else nothing.
            const char16_t c = k.plainText.isEmpty() ? 0 : k.plainText.front().unicode();
            // The plain text is used even with Shift held. Ctrl+C gives 'c' - 'a' + 1 = 3, and a
            // digit gives no text.
            text = c >= u'a' && c <= u'z' ? QString(QChar(char16_t(c - u'a' + 1)))
                   : c == u'['            ? QString(QChar(char16_t(0x1B)))
                                          : QString();
        }
#if defined(Q_OS_WIN)
        // With Shift, keypad 1 reports 0x23 here, while Q keeps 81 because its shifted code is
        // zero.
        const quint32 virtualKey =
            shiftHeld_ && k.shiftedVirtualKey ? k.shiftedVirtualKey : static_cast<quint32>(k.code);
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, mods, k.keycode - 8, virtualKey,
                        0, text, autoRepeat);
#else
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, mods, k.keycode,
                        shiftHeld_ ? k.shiftedSym : k.plainSym, 0, text, autoRepeat);
#endif
        // Marks the event as coming from the window system. Otherwise spontaneous() would be false
        // and code that asks could treat it unlike a real keystroke.
        QSpontaneKeyEvent::setSpontaneous(&event);
        // A press that a shortcut takes must not reach the widget as well, just as in a real
        // program. A release skips the shortcut step because the test for a press comes first.
        if (!(press &&
              qt_sendShortcutOverrideEvent(target, event.timestamp(), qtKey, mods, text, autoRepeat)))
            qApp->notify(target, &event);
        // Lets queued work finish, so that the comparison sees the window settled and not halfway
        // through its answer.
        QCoreApplication::processEvents();
        return true;
    }

    // Feeds one key event to the model, with the move it makes in a list: the user's
    // key as delivered, never the list's answer to it.
    void modelKey(bool press, const PhysicalKey& k, Special special, Control focusBefore) {
        // The press of Tab is a focus move and not a key-down for the model, also when it is an
        // auto-repeat. Its release goes to keyUp() like that of any other key.
        if (special == Special::Tab && press) {
            ++reached_.tabs;
            model_.tab(!shiftHeld_);
        } else if (press) {
            // Chosen by the same rule as in deliverKey(), so both sides see the same key. This
            // must run before the caller updates shiftHeld_.
            const int qtKey = shiftHeld_ ? k.shiftedQtKey : k.plainQtKey;
            const ListMove move = qtKey == Qt::Key_Up                                     ? ListMove::Up
                                  : qtKey == Qt::Key_Down                                 ? ListMove::Down
                                  : qtKey == Qt::Key_Home                                 ? ListMove::Home
                                  : qtKey == Qt::Key_End                                  ? ListMove::End
                                  : special == Special::Shift || special == Special::Ctrl ? ListMove::Modifier
                                                                                          : ListMove::None;
            // The focus from before the event counts, because the key-down itself may move the
            // focus from a list to the piano.
            if (focusBefore != Control::Key) {
                ++reached_.keyDownsOnLists;
                if (move != ListMove::None) ++reached_.listMoves;
            }
            // ctrlHeld_ is still the state before this press, so Ctrl's own key-down is not
            // counted as pressed with Ctrl.
            model_.keyDown(k.code, move, ctrlHeld_);
        } else {
            model_.keyUp(k.code);
        }
    }

    void remember(int n, const QString& what) {
        recent_.push_back(QStringLiteral("#%1 %2").arg(n).arg(what));
        // Ten events are enough to show what led to a failure and keep the report readable; the
        // seed brings back the rest.
        if (recent_.size() > 10) recent_.pop_front();
    }

    // The services and the presenter are declared before the window that is built on them. Members
    // are destroyed in reverse order, so the window goes first.
    RecordingMidiServices services_;
    zelbrin::testing::RecordingPresenter presenter_;
    std::unique_ptr<MainWindow> window_;
    // The window owns the keys and the two lists; these are plain pointers that dangle once the
    // window is gone and are found anew by the next startWindow().
    std::array<PianoKey*, zelbrin::model::Keys> keys_{};
    QListWidget* devices_ = nullptr;
    QListWidget* sounds_ = nullptr;
    PianoModel model_;
    // An index into the recorded calls. It must go back to zero whenever the recorder is replaced,
    // or the first calls of the next test would be skipped.
    std::size_t seenCalls_ = 0;
    std::map<zelbrin::midi::MidiOutHandle, int> deviceOf_;
    std::deque<QString> recent_;
    bool shiftHeld_ = false;
    bool ctrlHeld_ = false;

    // How often the run reached the situations that are easy to get wrong.
    struct Reached {
        // Printed at the end of the run and not tested: a count of zero tells the reader that the
        // run did not exercise that case.
        int underLock = 0, keyDownsOnLists = 0, listMoves = 0, tabs = 0, repeats = 0;
        int twoNoteOffs = 0, drags = 0, releasesWithoutPress = 0;
    } reached_;

    // The window after start-up on the mapper and two ports, with start-up's calls seen.
    void startWindow() {
        // The devices must be there before the window is built and started. Their order, mapper
        // first and then two ports, is that of the model's DeviceIds, so the list rows mean the
        // same on both sides.
        services_.setMapper("MIDI Mapper");
        services_.addPort("Synth");
        services_.addPort("Port B");
        window_ = std::make_unique<MainWindow>(services_, presenter_);
        window_->startUp();
        // Qt reports no focus widget while no window is active, so keys could not be delivered
        // before this. A QVERIFY that fails here leaves just this helper, which is why callers ask
        // currentTestFailed() next.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        for (int k = 0; k < zelbrin::model::Keys; ++k) {
            keys_[static_cast<std::size_t>(k)] =
                window_->findChild<PianoKey*>(QStringLiteral("key%1").arg(k));
            QVERIFY(key(k));
        }
        devices_ = window_->findChild<QListWidget*>(QStringLiteral("List1"));
        sounds_ = window_->findChild<QListWidget*>(QStringLiteral("lst_sound_list"));
        QVERIFY(devices_ && sounds_);
        newCalls();  // start-up's calls, for the handles they opened
    }

private slots:
    // Qt runs this after every test and every data row, also after a failure, so each one starts
    // from a new window, recorder and model.
    void cleanup() {
        // The window goes before the services it was built on are replaced, so it cannot use them
        // while they change.
        window_.reset();
        services_ = RecordingMidiServices();
        presenter_.boxes.clear();
        model_ = PianoModel();
        seenCalls_ = 0;
        deviceOf_.clear();
        recent_.clear();
        shiftHeld_ = ctrlHeld_ = false;
        reached_ = {};
    }

    void randomEventsFollowTheModel() {
        const std::uint64_t seed = seedFromEnvironment();
        const int events = eventsFromEnvironment();
        // The seed is printed and flushed before anything else happens, so it is known even if the
        // window crashes the process.
        std::printf("model seed %llu (replay: ZELBRIN_MODEL_SEED=%llu), %d events\n",
                    static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed), events);
        std::fflush(stdout);
        Random random(seed);

        startWindow();
        if (QTest::currentTestFailed()) return;
        QWidget* help = window_->findChild<QWidget*>(QStringLiteral("lblHelp"));
        QVERIFY(help);
        QWindow* handle = window_->windowHandle();
        // Checks the starting point before any event, so that a wrong start-up is not blamed on
        // the first event. The start-up calls have been read by then and do not count.
        QStringList wrong = differences();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));

        // These two lists must outlive the loop and never grow: the sets, the held keys and the
        // repeating key all point into them.
        const std::vector<PhysicalKey> table = tableKeys();
        const std::vector<PhysicalKey> others = otherKeys();
        std::set<const PhysicalKey*> inTable;
        std::vector<const PhysicalKey*> all;
        for (const PhysicalKey& k : table) {
            all.push_back(&k);
            inTable.insert(&k);
        }
        for (const PhysicalKey& k : others) all.push_back(&k);
        auto named = [&others](const char* name) {
            for (const PhysicalKey& k : others) {
                if (std::string(k.name) == name) return &k;
            }
            // The cast gives both returns the same type, which a lambda without a stated return
            // type requires.
            return static_cast<const PhysicalKey*>(nullptr);
        };
        const PhysicalKey* const shiftKey = named("Shift");
        const PhysicalKey* const ctrlKey = named("Ctrl");
        const PhysicalKey* const tabKey = named("Tab");
        auto specialOf = [&](const PhysicalKey* k) {
            return k == shiftKey  ? Special::Shift
                   : k == ctrlKey ? Special::Ctrl
                   : k == tabKey  ? Special::Tab
                                  : Special::None;
        };

        // The keys physically down at the moment. Presses stop at six, so releases keep up and the
        // keyboard never fills.
        std::set<const PhysicalKey*> held;
        const PhysicalKey* repeating = nullptr;  // X11 repeats the key pressed last
        // Makes the next event the press half of a repeat, so nothing can come between the two
        // halves.
        bool repeatPressDue = false;
        Qt::MouseButton button = Qt::NoButton;  // the button held, if any
        int mouseKey = -1;                      // the key the held button went down on
        // The last position of the mouse in window coordinates; a later release happens here,
        // which is what makes a drag.
        QPoint pointer;
        constexpr Qt::MouseButton Buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        constexpr const char* ButtonNames[] = {"left", "right", "middle"};

        // A point on the piano where the stacking of the keys decides which key it hits.
        auto pointOnAKey = [&random](int& x, int& y) {
            // Draws points until one hits a key without doubt. x runs from 8 to 616 and y from 64
            // to 208; both the background (-1) and the undecided overlaps (-2) are negative and
            // drawn again.
            int k = -1;
            do {
                x = 8 + random.below(19 * 32 + 1);
                y = 64 + random.below(145);
                k = zelbrin::model::keyAt(x, y);
            } while (k < 0);
            return k;
        };

        QElapsedTimer clock;
        clock.start();
        for (int n = 1; n <= events; ++n) {
            // Read before the event, since nearly every event can move the focus.
            const Control focusBefore = model_.focus().control;
            QString what;
            // Weights of the event kinds that are possible now.
            const int wPress = held.size() < 6 ? 30 : 0;
            const int wRelease = held.empty() ? 0 : 22;
            const int wRepeat = repeating ? 12 : 0;
            const int wMousePress = button != Qt::NoButton ? 0 : 12;
            const int wDoubleClick = button != Qt::NoButton ? 0 : 2;
            // Moves are much likelier with a button held, so that many releases happen away from
            // the key that was pressed. This weight is never zero, so the sum below is always
            // positive.
            const int wMove = button != Qt::NoButton ? 8 : 1;
            const int wMouseRelease = button != Qt::NoButton ? 10 : 0;
            const int wDeviceClick = button != Qt::NoButton ? 0 : 2;
            const int wSoundClick = button != Qt::NoButton ? 0 : 3;
            const int wDemoStart = model_.demoPlaying() ? 0 : 1;
            const int wHelpClick = button != Qt::NoButton ? 0 : 1;
            const int wDemoEnd = model_.demoPlaying() ? 3 : 0;
            // Drawn even when a repeat press is due and the number goes unused, so the sequence
            // moves on by the same step either way.
            int pick =
                random.below(wPress + wRelease + wRepeat + wMousePress + wDoubleClick + wMove +
                             wMouseRelease + wDeviceClick + wSoundClick + wDemoStart + wHelpClick + wDemoEnd);
            // Walks through the weights: with nothing held and no demo the sum is 52. A pick of 31
            // misses the 30 for presses and becomes 1, passes the two zero weights and falls
            // within the 12 for a mouse press. A weight of zero is never taken.
            auto take = [&pick](int weight) {
                if (pick < weight) return true;
                pick -= weight;
                return false;
            };
            if (repeatPressDue) {
                // The press half of X11's repeat pair.
                repeatPressDue = false;
                ++reached_.repeats;
                what = QStringLiteral("auto-repeat press %1").arg(QString::fromLatin1(repeating->name));
                QVERIFY(deliverKey(true, *repeating, true));
                modelKey(true, *repeating, specialOf(repeating), focusBefore);
            } else if (take(wPress)) {
                // Table keys mostly; Tab, Shift and Ctrl often enough to bring the focus
                // onto the lists and to play keys with modifiers held. Tab never goes
                // with Ctrl (Ctrl+Tab is the platform's business).
                const int kind = random.below(100);
                // Out of 100 draws, 70 give a table key, 10 Tab, 6 Shift, 4 Ctrl and 10 another
                // key. Null means that the key is picked from the free ones below.
                const PhysicalKey* k = kind < 70   ? nullptr
                                       : kind < 80 ? tabKey
                                       : kind < 86 ? shiftKey
                                       : kind < 90 ? ctrlKey
                                                   : nullptr;
                // A rejected Tab, Shift or Ctrl is replaced by a key outside the table, because
                // kind is still 70 or more.
                if (k &&
                    (held.count(k) || (k == tabKey && ctrlHeld_) || (k == ctrlKey && held.count(tabKey))))
                    k = nullptr;
                if (!k) {
                    std::vector<const PhysicalKey*> free;
                    for (const PhysicalKey* c : all) {
                        // The two comparisons must agree: table keys for a kind below 70, the
                        // others from there on. At most five keys are held here, so some candidate
                        // is always left in either group.
                        if ((inTable.count(c) > 0) == (kind < 70) && specialOf(c) == Special::None &&
                            !held.count(c))
                            free.push_back(c);
                    }
                    k = free[static_cast<std::size_t>(random.below(static_cast<int>(free.size())))];
                }
                what = QStringLiteral("key-down %1%2").arg(QString::fromLatin1(k->name), modifierNote());
                // The window gets the key first, then the model, and the modifier flags change
                // last. Setting a flag earlier would put Shift or Ctrl on its own press.
                QVERIFY(deliverKey(true, *k, false));
                modelKey(true, *k, specialOf(k), focusBefore);
                held.insert(k);
                if (k == shiftKey) {
                    shiftHeld_ = true;
                } else if (k == ctrlKey) {
                    ctrlHeld_ = true;
                } else {
                    repeating = k;  // X11 repeats no modifier
                }
            } else if (take(wRelease)) {
                auto it = held.begin();
                std::advance(it, random.below(static_cast<int>(held.size())));
                const PhysicalKey* k = *it;
                what = QStringLiteral("key-up %1%2").arg(QString::fromLatin1(k->name), modifierNote());
                QVERIFY(deliverKey(false, *k, false));
                // The flags are cleared below, after both sides have seen the release with the
                // modifier still held.
                modelKey(false, *k, specialOf(k), focusBefore);
                held.erase(k);
                if (k == shiftKey) shiftHeld_ = false;
                if (k == ctrlKey) ctrlHeld_ = false;
                // Releasing the repeating key ends the repeat, and no other held key takes over.
                // Releasing a different key leaves it running.
                if (k == repeating) repeating = nullptr;
            } else if (take(wRepeat)) {
                // The release half: the window must take it for no release at all.
                what = QStringLiteral("auto-repeat release %1").arg(QString::fromLatin1(repeating->name));
                QVERIFY(deliverKey(false, *repeating, true));
                // The model is told nothing of this half, so the comparison that follows demands
                // that the window did not change and sent nothing.
                repeatPressDue = true;
            } else if (take(wMousePress)) {
                int x = 0, y = 0, k = -1;
                if (random.chance(10)) {
                    // The background below the keys: a drag from there plays nothing.
                    x = random.below(620);
                    // y runs from 212 to 375, below the lowest point that pointOnAKey() can give.
                    y = 212 + random.below(164);
                } else {
                    k = pointOnAKey(x, y);
                }
                const int b = random.below(3);
                button = Buttons[b];
                // -1 for a press on the background, which keeps the later release from reaching
                // the model.
                mouseKey = k;
                pointer = clientPoint(x, y);
                what = QStringLiteral("mouse press %1 at (%2,%3), %4%5")
                           .arg(QString::fromLatin1(ButtonNames[b]))
                           .arg(x)
                           .arg(y)
                           .arg(k < 0 ? QStringLiteral("off the keys") : QStringLiteral("key%1").arg(k))
                           .arg(modifierNote());
                QTest::mousePress(handle, button, modifiers(), pointer);
                if (k >= 0) model_.mouseDown(k);
            } else if (take(wDoubleClick)) {
                // Each press of a double click plays the key, as two clicks would.
                int x = 0, y = 0;
                const int k = pointOnAKey(x, y);
                const int b = random.below(3);
                pointer = clientPoint(x, y);
                what = QStringLiteral("double click %1 at (%2,%3), key%4")
                           .arg(QString::fromLatin1(ButtonNames[b]))
                           .arg(x)
                           .arg(y)
                           .arg(k);
                // Press and release are both done when this returns, so no button is marked as
                // held.
                QTest::mouseDClick(handle, Buttons[b], modifiers(), pointer);
                for (int twice = 0; twice < 2; ++twice) {
                    model_.mouseDown(k);
                    model_.mouseUp(k);
                }
            } else if (take(wMove)) {
                // The model has no call for a move: with or without a button held, the window must
                // stay as it was. The point is kept for the release.
                const int x = random.below(776), y = random.below(376);
                pointer = clientPoint(x, y);
                what = QStringLiteral("mouse move to (%1,%2)%3")
                           .arg(x)
                           .arg(y)
                           .arg(button != Qt::NoButton ? " with a button held" : "");
                QTest::mouseMove(handle, pointer);
            } else if (take(wMouseRelease)) {
                what = mouseKey < 0 ? QStringLiteral("mouse release (pressed off the keys)")
                                    : QStringLiteral("mouse release (pressed on key%1)").arg(mouseKey);
                QTest::mouseRelease(handle, button, modifiers(), pointer);
                // Back from window to client coordinates, as keyAt() needs them. A release over an
                // undecided overlap (-2) counts as a drag too.
                const QPoint at = window_->centralWidget()->mapFrom(window_.get(), pointer);
                if (zelbrin::model::keyAt(at.x(), at.y()) != mouseKey) ++reached_.drags;
                if (mouseKey >= 0) {
                    // Both counts are taken before mouseUp(), which may change the very state they
                    // ask about.
                    if (!model_.demoPlaying() && model_.mouseMode() != 1) ++reached_.twoNoteOffs;
                    if (!model_.demoPlaying() && model_.value(mouseKey) == 0) ++reached_.releasesWithoutPress;
                    model_.mouseUp(mouseKey);
                }
                button = Qt::NoButton;
                mouseKey = -1;
            } else if (take(wDeviceClick + wSoundClick)) {
                // A second draw splits the joint weight 2 to 3: of 0 to 4, the values 0 and 1
                // click the device list.
                const bool onDevices = random.below(wDeviceClick + wSoundClick) < wDeviceClick;
                QListWidget* list = onDevices ? devices_ : sounds_;
                const int row = random.below(list->count());
                // Scrolling comes first: the rectangle of a row depends on the scroll position,
                // and a row out of view would put the click outside the list.
                list->scrollToItem(list->item(row));
                pointer = inWindow(list->viewport(), list->visualItemRect(list->item(row)).center());
                what = QStringLiteral("%1 click on row %2%3")
                           .arg(list->objectName())
                           .arg(row)
                           .arg(modifierNote());
                QTest::mouseClick(handle, Qt::LeftButton, modifiers(), pointer);
                if (onDevices) {
                    model_.deviceListClick(row);
                } else {
                    model_.soundListClick(row);
                }
            } else if (take(wDemoStart)) {
                what = QStringLiteral("demo starts");
                // Just the lock is switched on; no song plays, so any call that reaches the device
                // comes from the user's events.
                window_->piano().SetDemoPlaying(true);
                model_.demoStarts();
            } else if (take(wHelpClick)) {
                what = QStringLiteral("help label click");
                pointer = inWindow(help, help->rect().center());
                QTest::mouseClick(handle, Qt::LeftButton, modifiers(), pointer);
                model_.helpLabelClick();
            } else {
                what = QStringLiteral("demo ends");
                window_->piano().SetDemoPlaying(false);
                // After the lock is lifted, every key is set to released, and the device must hear
                // nothing of it. The queued work is run before the model is asked.
                for (int k = 0; k < zelbrin::model::Keys; ++k) window_->pressedKeys().set(k, 0);
                QCoreApplication::processEvents();
                model_.demoEnds();
            }
            // Noted before the comparison, so the failing event is the last one in the report.
            remember(n, what);
            if (model_.demoPlaying()) ++reached_.underLock;

            wrong = differences();
            if (!wrong.isEmpty()) {
                QStringList report;
                report
                    << QStringLiteral("seed %1, event %2 of %3: %4").arg(seed).arg(n).arg(events).arg(what);
                report << wrong;
                report << QStringLiteral(
                              "model: MouseMode %1, CurrentKey %2, DemoPlaying %3; window: MouseMode %4, "
                              "CurrentKey %5, DemoPlaying %6")
                              .arg(model_.mouseMode())
                              .arg(model_.currentKey())
                              .arg(model_.demoPlaying())
                              .arg(window_->piano().MouseMode())
                              .arg(window_->piano().CurrentKey())
                              .arg(window_->piano().DemoPlaying());
                report << QStringLiteral("last events:");
                for (const QString& e : recent_) report << QStringLiteral("  ") + e;
                report << QStringLiteral("replay: ZELBRIN_MODEL_SEED=%1").arg(seed);
                // Stops at the first difference. Later ones would mostly follow from it, since the
                // window and the model no longer share a state.
                QFAIL(qPrintable(report.join(QLatin1Char('\n'))));
            }
        }
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        std::printf("%d events in %.2f s (%.0f us each), %zu device calls\n", events, seconds,
                    seconds * 1e6 / events, services_.calls().size());
        // Read these counts before trusting a short run: with few events some of the cases may not
        // come up.
        std::printf(
            "reached: %d events under the demo lock, %d key-downs on a list (%d moved its choice), %d Tabs, "
            "%d auto-repeats, %d mouse releases with two note-offs, %d on a released key, %d drags\n",
            reached_.underLock, reached_.keyDownsOnLists, reached_.listMoves, reached_.tabs, reached_.repeats,
            reached_.twoNoteOffs, reached_.releasesWithoutPress, reached_.drags);
    }

    // Found by the random run: Ctrl+click or Ctrl+Space on the chosen entry cleared the
    // list's selection, so it showed no device or instrument while one was in use.
    void ctrlKeepsTheChosenEntryShown_data() {
        QTest::addColumn<QString>("listName");
        QTest::addColumn<bool>("space");
        QTest::addColumn<QStringList>("expected");
        // Choosing the open device again closes and reopens it, after which the bank (B0 00 00)
        // and the instrument (C0 00) are sent anew, since a fresh open starts without them.
        QTest::newRow("ctrl+click on the open device")
            << "List1" << false
            << QStringList{"close -1", "open -1", "B0 00 00 00 to -1", "C0 00 00 00 to -1"};
        QTest::newRow("ctrl+click on the instrument")
            << "lst_sound_list" << false << QStringList{"B0 00 00 00 to -1", "C0 00 00 00 to -1"};
        // Ctrl+Space is neither a click nor a move in the list, so nothing may be sent, but the
        // focus still goes back to the piano.
        QTest::newRow("ctrl+space in the instrument list") << "lst_sound_list" << true << QStringList{};
    }
    void ctrlKeepsTheChosenEntryShown() {
        QFETCH(QString, listName);
        QFETCH(bool, space);
        QFETCH(QStringList, expected);
        startWindow();
        if (QTest::currentTestFailed()) return;
        QListWidget* list = listName == QLatin1String("List1") ? devices_ : sounds_;
        if (space) {
            list->setFocus();
            // Sent straight to the list and not through deliverKey(), so the modifier flags of the
            // random run play no part.
            QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        } else {
            // Entry 0 is the one chosen at start-up in both lists, so this clicks an entry that is
            // selected already.
            const QPoint entry = list->visualItemRect(list->item(0)).center();
            QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::ControlModifier,
                              inWindow(list->viewport(), entry));
        }
        // Selected and current are separate states in Qt, so both are checked: Ctrl can clear the
        // first and leave the second as it was.
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(0)});
        QCOMPARE(list->currentRow(), 0);
        // startWindow() has read the start-up calls, so just those caused by the click or the key
        // are left.
        QCOMPARE(newCalls(), expected);
        // In all three cases the focus ends on the piano, on key 0, which is current after
        // start-up.
        QCOMPARE(QApplication::focusWidget(), key(0));
    }
};

ZELBRIN_QTEST_MAIN(PianoModelTest)
#include "piano_model_test.moc"
