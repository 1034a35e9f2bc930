// SPDX-License-Identifier: GPL-3.0-or-later
// Real message boxes over the main window, closed every way a user closes them: the
// device and instrument chosen stay as they were, whichever control had the focus, and
// a port that went and comes back is opened again with its instrument. The recording
// MIDI services stand in for the system's; the boxes are the program's own.
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>

#include "midi/services/result_codes.h"
#include "support/qt_warning_guard.h"
#include "support/recording_midi_services.h"
#include "ui/main_window.h"
#include "ui/message_box_presenter.h"
#include "ui/modal_exit_key.h"

using zelbrin::midi::RecordedCall;
using zelbrin::midi::RecordingMidiServices;
using zelbrin::midi::ServiceCall;
using zelbrin::ui::MainWindow;
namespace result = zelbrin::midi::result;

namespace {

enum class Close { Enter, Space, Escape, Mouse, WindowManager };
enum class Cause { PortGone, RefusedNote, RefusedProgram, FailedOpen };

QString bytes(std::uint32_t word) {
    return QString::asprintf("%02X %02X %02X", word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF);
}

// Closes the box that is up, as the user would.
void closeBox(QMessageBox* box, Close how) {
    QWidget* focused = QApplication::focusWidget();
    QWidget* target = focused != nullptr && focused->window() == box ? focused : box;
    switch (how) {
        case Close::Enter:
            QTest::keyClick(target, Qt::Key_Return);
            break;
        case Close::Space:
            QTest::keyClick(target, Qt::Key_Space);
            break;
        case Close::Escape:
            QTest::keyClick(target, Qt::Key_Escape);
            break;
        case Close::Mouse:
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            break;
        case Close::WindowManager:
            box->close();
            break;
    }
}

}  // namespace

class BoxCloseTest : public QObject {
    Q_OBJECT

private:
    QListWidget* list(const char* name) { return window->findChild<QListWidget*>(QString::fromLatin1(name)); }
    QWidget* control(const QString& name) { return window->findChild<QWidget*>(name); }

    // Clears the recorded calls, keeping in mind which device each open handle is.
    void forgetCalls() {
        services.clearCalls();
        for (zelbrin::midi::MidiOutHandle h : services.openHandles())
            handles[h] = static_cast<std::int32_t>(*services.deviceOf(h));
    }

    // Opens, closes and messages since forgetCalls: "open 1", "B0 00 00 to 1", ...
    QStringList deviceCalls() const {
        QStringList out;
        std::map<zelbrin::midi::MidiOutHandle, std::int32_t> deviceOf = handles;
        for (const RecordedCall& call : services.calls()) {
            if (call.call == ServiceCall::Open) {
                deviceOf[call.handle] = static_cast<std::int32_t>(call.deviceId);
                out << QStringLiteral("open %1").arg(static_cast<std::int32_t>(call.deviceId));
            } else if (call.call == ServiceCall::Close) {
                out << QStringLiteral("close");
            } else if (call.call == ServiceCall::ShortMsg) {
                out << QStringLiteral("%1 to %2")
                           .arg(bytes(call.message), call.handle != 0 ? QString::number(deviceOf[call.handle])
                                                                      : QStringLiteral("none"));
            }
        }
        return out;
    }

    // Closes each box as it comes up, the way given, counting them.
    void closeBoxesBy(Close how) {
        closer = std::make_unique<QTimer>();
        QObject::connect(closer.get(), &QTimer::timeout, [this, how] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            ++boxes;
            closeBox(box, how);
        });
        closer->start(20);
    }

    RecordingMidiServices services;
    zelbrin::ui::MessageBoxPresenter presenter;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QTimer> closer;
    int boxes = 0;
    std::map<zelbrin::midi::MidiOutHandle, std::int32_t> handles;

private slots:
    void init() {
        services.setMapper("MIDI Mapper");
        services.addPort("Synth");
        services.addPort("Port B");
        services.setErrorText(result::InvalidHandle, "no device is open");
        boxes = 0;
    }
    void cleanup() {
        closer.reset();
        window.reset();
        handles.clear();
        services = RecordingMidiServices();
    }

    // Fault guarded: the box that tells of a gone port, closed with Enter while the
    // device list had the focus, gave the focus back to a list with nothing chosen,
    // which then chose its first entry: the MIDI Mapper opened, and the port that came
    // back was not opened again. Rows: cause × way of closing × the control with the
    // focus when the box came up.
    void theChoiceStaysHoweverTheBoxIsClosed_data() {
        QTest::addColumn<int>("cause");
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("focused");
        const std::pair<const char*, Close> ways[] = {{"Enter", Close::Enter},
                                                      {"Space", Close::Space},
                                                      {"Esc", Close::Escape},
                                                      {"mouse", Close::Mouse},
                                                      {"window manager", Close::WindowManager}};
        for (const auto& [name, how] : ways) {
            for (const char* focused : {"List1", "lst_sound_list", "key0"})
                QTest::newRow(qPrintable(QStringLiteral("port gone, %1, focus on %2").arg(name, focused)))
                    << int(Cause::PortGone) << int(how) << QString::fromLatin1(focused);
            QTest::newRow(qPrintable(QStringLiteral("refused note, %1").arg(name)))
                << int(Cause::RefusedNote) << int(how) << QStringLiteral("key0");
            QTest::newRow(qPrintable(QStringLiteral("refused program from a list's move, %1").arg(name)))
                << int(Cause::RefusedProgram) << int(how) << QStringLiteral("lst_sound_list");
            QTest::newRow(qPrintable(QStringLiteral("failed open from a list's move, %1").arg(name)))
                << int(Cause::FailedOpen) << int(how) << QStringLiteral("List1");
        }
    }
    void theChoiceStaysHoweverTheBoxIsClosed() {
        QFETCH(int, cause);
        QFETCH(int, how);
        QFETCH(QString, focused);
        window = std::make_unique<MainWindow>(services, presenter);
        window->startUp({2, 5});  // Port B (port 1), instrument 5
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        control(focused)->setFocus();
        QCoreApplication::processEvents();
        closeBoxesBy(static_cast<Close>(how));
        forgetCalls();

        QStringList caused;
        int rowShown = 2;
        switch (static_cast<Cause>(cause)) {
            case Cause::PortGone:
                services.removePort("Port B");
                services.announceDevicesChanged();
                caused = {"close"};
                rowShown = -1;
                break;
            case Cause::RefusedNote:
                services.failCall(ServiceCall::ShortMsg, result::InvalidHandle, 1);
                QTest::keyClick(control(focused), Qt::Key_Q);
                // The box takes the keyboard, which releases the key, and then the key's
                // own release comes.
                caused = {"90 35 7F to 1", "90 35 00 to 1", "90 35 00 to 1"};
                break;
            case Cause::RefusedProgram:
                services.failCall(ServiceCall::ShortMsg, result::InvalidHandle, 1);
                QTest::keyClick(control(focused), Qt::Key_Down);
                caused = {"B0 00 00 to 1", "C0 06 00 to 1"};
                break;
            case Cause::FailedOpen:
                list("List1")->setCurrentRow(0);  // from the mapper, so that Down reaches port 0
                forgetCalls();
                services.failCall(ServiceCall::Open, result::Allocated, 1);
                QTest::keyClick(control(focused), Qt::Key_Down);
                caused = {"close", "open 0", "B0 00 00 to none", "C0 05 00 to none"};
                rowShown = 1;
                break;
        }
        // A failed open leaves nothing open, so its bank select and program change are
        // refused too, a box each.
        const int expectedBoxes = static_cast<Cause>(cause) == Cause::FailedOpen ? 3 : 1;
        QTRY_COMPARE_WITH_TIMEOUT(boxes, expectedBoxes, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 5000);
        // As the window manager gives the keyboard back to the window under the box.
        window->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == window.get(), 5000);
        QTest::qWait(100);  // the focus back in the window, and whatever it set off
        QCOMPARE(deviceCalls(), caused);
        QCOMPARE(list("List1")->currentRow(), rowShown);
        QCOMPARE(list("lst_sound_list")->currentRow(),
                 static_cast<Cause>(cause) == Cause::RefusedProgram ? 6 : 5);

        if (static_cast<Cause>(cause) == Cause::PortGone) {
            // Back under its name: opened again, with the instrument the list shows.
            forgetCalls();
            services.addPort("Port B");
            services.announceDevicesChanged();
            QTRY_COMPARE_WITH_TIMEOUT(deviceCalls(),
                                      (QStringList{"open 1", "B0 00 00 to 1", "C0 05 00 to 1"}), 5000);
            QCOMPARE(list("List1")->currentRow(), 2);
        }
        QCOMPARE(boxes, expectedBoxes);
    }

    // Fault guarded: Alt+X did nothing while a box was up, which held the program for as
    // long as the box stayed. Now it ends the program from inside the box, at once.
    void altXInsideABoxEndsTheProgram() {
        window = std::make_unique<MainWindow>(services, presenter);
        zelbrin::ui::ModalExitKey exitKey(*window);
        qApp->installEventFilter(&exitKey);
        QSignalSpy ended(window.get(), &MainWindow::ended);
        QObject::connect(window.get(), &MainWindow::ended, [this] { presenter.silence(); });
        window->startUp({2, 0});
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QElapsedTimer clock;
        closer = std::make_unique<QTimer>();
        QObject::connect(closer.get(), &QTimer::timeout, [this, &clock] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || boxes > 0) return;
            ++boxes;
            clock.start();
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused != nullptr && focused->window() == box ? focused : box, Qt::Key_X,
                            Qt::AltModifier);
        });
        closer->start(20);
        services.removePort("Port B");
        services.announceDevicesChanged();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 1000);
        QVERIFY(!window->isVisible());
        QCOMPARE(boxes, 1);
        qApp->removeEventFilter(&exitKey);
    }
};

ZELBRIN_QTEST_MAIN(BoxCloseTest)
#include "box_close_test.moc"
