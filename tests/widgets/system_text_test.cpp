// SPDX-License-Identifier: GPL-3.0-or-later
// Device names and error texts as the system's MIDI services give them, in the ANSI code
// page on Windows and in UTF-8 elsewhere, show as the same characters in the device list
// and in the program's message box.
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

#include "midi/services/result_codes.h"
#include "support/qt_warning_guard.h"
#include "support/recording_midi_services.h"
#include "ui/main_window.h"
#include "ui/message_box_presenter.h"

using zelbrin::midi::RecordingMidiServices;
using zelbrin::midi::ServiceCall;

namespace {

// The bytes the system's services would give for text: encoded by the system itself on
// Windows (empty where the code page lacks a character), UTF-8 elsewhere.
std::string systemBytes(const QString& text) {
#if defined(Q_OS_WIN)
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    BOOL lossy = FALSE;
    const int size =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, &lossy);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, nullptr, &lossy);
    return lossy ? std::string() : bytes;
#else
    return text.toStdString();
#endif
}

// Answers each message box the moment it is up, noting its text.
class BoxReader : public QObject {
public:
    BoxReader() {
        connect(&poll_, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        poll_.start(10);
    }
    QStringList texts;

private:
    QTimer poll_;
};

}  // namespace

class SystemTextTest : public QObject {
    Q_OBJECT

    static void texts() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("Port B");
        QTest::newRow("accented letters") << QStringLiteral(u"Synth\u00E9 \u00DCbung");
        // Bytes that UTF-8 and Latin-1 both read wrongly in the Windows code page 1252.
        QTest::newRow("euro sign and dash") << QStringLiteral(u"\u20AC port \u2013 2");
    }

private slots:
    void deviceNameShowsInTheList_data() { texts(); }
    void deviceNameShowsInTheList() {
        QFETCH(QString, text);
        const std::string bytes = systemBytes(text);
        if (bytes.empty()) QSKIP("this system's code page has no such characters");
        RecordingMidiServices services;
        services.addPort(bytes);
        zelbrin::ui::MessageBoxPresenter presenter;
        zelbrin::ui::MainWindow window(services, presenter);
        window.startUp();
        const auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), text);
    }

    void errorTextShowsInTheBox_data() { texts(); }
    void errorTextShowsInTheBox() {
        QFETCH(QString, text);
        const std::string bytes = systemBytes(text);
        if (bytes.empty()) QSKIP("this system's code page has no such characters");
        RecordingMidiServices services;
        services.setMapper(std::nullopt);
        services.addPort("Synth");
        services.failCall(ServiceCall::Open, zelbrin::midi::result::Allocated, 1, 0u);
        services.setErrorText(zelbrin::midi::result::Allocated, bytes);
        BoxReader boxes;
        zelbrin::ui::MessageBoxPresenter presenter;
        zelbrin::ui::MainWindow window(services, presenter);
        window.startUp();
        // The failed open's box comes first; the sends that find no device follow it.
        QVERIFY(!boxes.texts.isEmpty());
        QCOMPARE(boxes.texts.front(), text);
    }
};

ZELBRIN_QTEST_MAIN(SystemTextTest)
#include "system_text_test.moc"
