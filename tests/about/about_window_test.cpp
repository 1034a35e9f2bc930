// SPDX-License-Identifier: GPL-3.0-or-later
// The About window as its user meets it: the texts that Load sets, every way of closing it,
// one window at a time with a fresh Load on each showing, its look, and the main window
// playing on beside it until the exit takes both.
#include "ui/about_window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

#include "demo/demo_seams.h"
#include "support/headless_demo.h"
#include "support/qt_warning_guard.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"
#include "ui/app_icon.h"
#include "ui/demo_menu.h"
#include "ui/main_window.h"
#include "ui/piano_key.h"
#include "zelbrin/version.h"

using zelbrin::midi::RecordingMidiServices;
using zelbrin::midi::ServiceCall;
using zelbrin::ui::AboutWindow;

namespace {

QString title() {
    return QString::fromUtf8(zelbrin::AppTitle);
}

// Null when no About window is open or it has no label of that name. The tests use the result
// unchecked right after showAbout(), so a renamed label ends in a crash there, not in a failed
// comparison.
QLabel* label(const char* name) {
    return AboutWindow::current() ? AboutWindow::current()->findChild<QLabel*>(QString::fromLatin1(name))
                                  : nullptr;
}

// Deletions that are due are carried out first, so a window that was closed and merely awaits its
// deleteLater is not counted. Hidden windows are top-level widgets too and do count, which is how
// a window that was hidden but kept would be found out.
int loadedAboutWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("frmAbout")) ++count;
    return count;
}

// The short messages in the order they were sent, each as one packed word: the status byte lowest,
// then the first and the second data byte.
std::vector<std::uint32_t> sentWords(const RecordingMidiServices& services) {
    std::vector<std::uint32_t> words;
    for (const auto& call : services.callsOf(ServiceCall::ShortMsg)) words.push_back(call.message);
    return words;
}

using zelbrin::testing::ScriptedSleeper;

}  // namespace

// The tests share the one window behind AboutWindow::current(), so each relies on cleanup() having
// left none open.
class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, failed ones included. Closing
    // may delete the window later, so the count is polled until it reaches 0; a window left over
    // would be brought to the front by the next test instead of loading afresh.
    void cleanup() {
        if (AboutWindow::current()) AboutWindow::current()->close();
        QTRY_COMPARE(loadedAboutWindows(), 0);
    }

    void loadSetsCaptionVersionAndTitle() {
        AboutWindow* window = AboutWindow::showAbout();
        QCOMPARE(window->windowTitle(), QStringLiteral("About %1").arg(title()));
        QCOMPARE(label("lblTitle")->text(), title());
        // Built from the three numbers; the project's version string is the independent check.
        QCOMPARE(label("lblVersion")->text(), QStringLiteral("Version %1").arg(zelbrin::VersionString));
        // Two dots mean three numbers, as in 1.2.3.
        QCOMPARE(label("lblVersion")->text().count(QLatin1Char('.')), 2);
    }

    void fixedTextsKeepTheirWording() {
        AboutWindow::showAbout();
        const QString description = label("lblDescription")->text();
        // The spaces at both ends of the fixed text are part of the comparison. The first one
        // parts it from the sentence before it: in "X. The quality" the first ". " is at 1 and
        // "The quality" at 3, while without an own sentence the first ". " would come after
        // "qualities".
        QVERIFY2(description.endsWith(
                     QStringLiteral(" The quality of the sounds is dependent on your sound board qualities. "
                                    "The best sounds are usually heard using the MIDI Mapper device. ")),
                 qPrintable(description));
        // Our own first sentence comes before the fixed ones.
        QVERIFY(description.indexOf(QLatin1String(". ")) < description.indexOf(QLatin1String("The quality")));
        // The address is checked by its form, not its wording: three spaces after the greeting,
        // then one address with a dot and a lower-case ending, and no further text behind it.
        const QString disclaimer = label("lblDisclaimer")->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^Have a great day!!   [^ @]+@[^ @]+\\.[a-z]+$"))
                     .match(disclaimer)
                     .hasMatch(),
                 qPrintable(disclaimer));
    }

    // The second text of a row picks the branch in closes(). A value that no branch knows would do
    // nothing, and the row would fail waiting for the window to go.
    void closes_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "Return";
        QTest::newRow("keypad Enter") << "Enter";
        QTest::newRow("Esc") << "Escape";
        QTest::newRow("OK clicked") << "OK";
        QTest::newRow("close box") << "close";
        QTest::newRow("Enter after a click into the closing line") << "ClickThenReturn";
    }
    void closes() {
        QFETCH(QString, how);
        AboutWindow* window = AboutWindow::showAbout();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The address in the closing line can be selected, which takes the focus from OK.
        if (how == QLatin1String("ClickThenReturn")) {
            // The click must really move the focus, or the row would repeat the plain Enter case.
            // With the focus on the label, Return has to reach the default button by way of the
            // window.
            QTest::mouseClick(label("lblDisclaimer"), Qt::LeftButton, {}, QPoint(5, 5));
            QCOMPARE(window->focusWidget(), label("lblDisclaimer"));
            // From here the row runs as the Return row does, but with the label as the widget that
            // gets the key.
            how = QStringLiteral("Return");
        }
        // Keys go where the user's keys go: to the widget with the focus.
        QWidget* focus = window->focusWidget();
        // The key clicks below need a widget to go to; without any focus the test stops here.
        QVERIFY(focus);
        if (how == QLatin1String("Return")) QTest::keyClick(focus, Qt::Key_Return);
        if (how == QLatin1String("Enter")) QTest::keyClick(focus, Qt::Key_Enter);
        if (how == QLatin1String("Escape")) QTest::keyClick(focus, Qt::Key_Escape);
        if (how == QLatin1String("OK"))
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        // Closes the native window rather than the widget, the way a window manager's close box
        // comes in.
        if (how == QLatin1String("close")) window->windowHandle()->close();
        QTRY_VERIFY(AboutWindow::current() == nullptr);
        // No current window is not enough: the closed one must be deleted as well, not kept
        // hidden.
        QCOMPARE(loadedAboutWindows(), 0);
    }

    // Guards against a second window, and against a second Load over the one that is open.
    void aboutWhileOpenBringsTheSameWindowToTheFront() {
        AboutWindow* first = AboutWindow::showAbout();
        // A second Load would set this text back to the title, so finding it unchanged below shows
        // that none ran.
        label("lblTitle")->setText(QStringLiteral("left by the user"));
        AboutWindow* second = AboutWindow::showAbout();
        QCOMPARE(second, first);
        QCOMPARE(loadedAboutWindows(), 1);
        QVERIFY(second->isVisible());
        QCOMPARE(label("lblTitle")->text(), QStringLiteral("left by the user"));
    }

    // Guards against a window that is only hidden and shown again with its old texts.
    void showingAgainAfterCloseLoadsAfresh_data() {
        QTest::addColumn<bool>("hiddenByProgram");
        QTest::newRow("closed with OK") << false;
        QTest::newRow("hidden by the program") << true;
    }
    void showingAgainAfterCloseLoadsAfresh() {
        QFETCH(bool, hiddenByProgram);
        AboutWindow* first = AboutWindow::showAbout();
        // Marks all three texts that Load sets, so that any of them carried over into the next
        // showing would be seen.
        first->setWindowTitle(QStringLiteral("stale"));
        label("lblTitle")->setText(QStringLiteral("stale"));
        label("lblVersion")->setText(QStringLiteral("stale"));
        if (hiddenByProgram)
            first->hide();
        else
            first->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        // Hiding must give the window up just as closing does, though hide() sends no close event.
        QTRY_VERIFY(AboutWindow::current() == nullptr);

        AboutWindow* again = AboutWindow::showAbout();
        QVERIFY(again->isVisible());
        QCOMPARE(again->windowTitle(), QStringLiteral("About %1").arg(title()));
        QCOMPARE(label("lblTitle")->text(), title());
        QCOMPARE(label("lblVersion")->text(), QStringLiteral("Version %1").arg(zelbrin::VersionString));
        QCOMPARE(loadedAboutWindows(), 1);
    }

    // Inside a demo's event pump a closed window's deletion waits until the demo ends; an About
    // command before then must not show the dying window, which would vanish with it.
    void aboutRightAfterCloseLoadsANewWindowThatStays() {
        // The QPointer turns null when the first window is deleted, which tells the dying window
        // from the new one.
        QPointer<AboutWindow> first = AboutWindow::showAbout();
        first->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        // No events are handled between the click and this call, so a deletion put off by the
        // click is still pending here.
        AboutWindow* again = AboutWindow::showAbout();
        QVERIFY(again != first.data());
        QTRY_VERIFY(first.isNull());
        // The first window's end must not clear or change what current() returns, since by now
        // that is the second window.
        QCOMPARE(AboutWindow::current(), again);
        QVERIFY(again->isVisible());
        QCOMPARE(label("lblTitle")->text(), title());
    }

    void opensAsAFixedModelessWindowWithTheFocusOnOk() {
        AboutWindow* window = AboutWindow::showAbout();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus can be checked only after this wait.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(QApplication::focusWidget(), window->findChild<QPushButton*>(QStringLiteral("cmdOK")));
        QVERIFY(window->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isDefault());
        QCOMPARE(window->parentWidget(), nullptr);
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QCOMPARE(window->size(), QSize(382, 237));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // A Qt::Dialog without a parent would be kept above the main window by X11 window managers.
        QCOMPARE(window->windowType(), Qt::Window);
    }

    // Places are in logical pixels, relative to the control's parent. The closing line ends at 17
    // + 258 = 275, clear of the OK button at 283, and the button ends at 283 + 84 = 367 in a
    // window 382 wide. A changed place needs such a check against its neighbours.
    void controlsFollowTheDesign_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("picIcon") << "picIcon" << QRect(16, 16, 52, 52);
        QTest::newRow("lblTitle") << "lblTitle" << QRect(104, 16, 195, 32);
        QTest::newRow("lblVersion") << "lblVersion" << QRect(70, 52, 259, 15);
        QTest::newRow("lblDescription") << "lblDescription" << QRect(70, 75, 259, 78);
        QTest::newRow("lblDisclaimer") << "lblDisclaimer" << QRect(17, 175, 258, 55);
        QTest::newRow("cmdOK") << "cmdOK" << QRect(283, 208, 84, 23);
    }
    void controlsFollowTheDesign() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        AboutWindow* window = AboutWindow::showAbout();
        const QWidget* control = window->findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        QCOMPARE(control->geometry(), rect);
    }

    // The points keep clear of the controls, whose text would change the colour. The rule's points
    // lie between the description, which ends at 75 + 78 = 153, and the closing line, which starts
    // at 175; x = 8 is left of them all. The last point is 3 pixels inside the picture's box,
    // which starts at 16.
    void drawsItsGroundAndTheEtchedRule_data() {
        QTest::addColumn<QPoint>("where");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("ground") << QPoint(8, 120) << QColor(192, 192, 192);
        QTest::newRow("rule, grey line") << QPoint(200, 163) << QColor(128, 128, 128);
        QTest::newRow("rule, white line") << QPoint(200, 164) << QColor(255, 255, 255);
        QTest::newRow("ground below the rule") << QPoint(200, 167) << QColor(192, 192, 192);
        QTest::newRow("picture's black ground") << QPoint(19, 19) << QColor(0, 0, 0);
    }
    void drawsItsGroundAndTheEtchedRule() {
        QFETCH(QPoint, where);
        QFETCH(QColor, colour);
        AboutWindow* window = AboutWindow::showAbout();
        const QImage image = window->grab().toImage();
        // At a scale of 1.5 the grey line's row 163 covers device rows 244.5 to 246. Its centre,
        // 163.5 * 1.5 = 245.25, gives row 245, which belongs to it alone; the white row 164 gives
        // 246.75 and so row 246.
        const qreal scale = image.devicePixelRatio();
        // The centre of the logical pixel, which is whole device pixels at fractional scales too.
        const QPoint device(int((where.x() + 0.5) * scale), int((where.y() + 0.5) * scale));
        QCOMPARE(image.pixelColor(device), colour);
    }

    // Guards against texts cut off by the labels' designed sizes with the fonts installed here.
    void textsFitTheirLabels_data() {
        // One row per label, so that a failure names the label and the others are still checked.
        QTest::addColumn<QString>("name");
        for (const char* name : {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void textsFitTheirLabels() {
        QFETCH(QString, name);
        AboutWindow::showAbout();
        const QLabel* text = label(qPrintable(name));
        // The text is wrapped at the label's own width with height to spare, so the height that
        // comes back is what the text needs. The width can still come out too large, when a single
        // word is wider than the label.
        const QRect needed = text->fontMetrics().boundingRect(QRect(0, 0, text->width(), 10000),
                                                              Qt::TextWordWrap, text->text());
        QVERIFY2(needed.height() <= text->height() && needed.width() <= text->width(),
                 qPrintable(QStringLiteral("%1 needs %2 x %3, has %4 x %5")
                                .arg(name)
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(text->width())
                                .arg(text->height())));
    }

    void titleIsBoldTwelvePoint() {
        AboutWindow::showAbout();
        const QFont font = label("lblTitle")->font();
        QVERIFY(font.bold());
        // A font sized in pixels would give -1 here, so this also holds the title to a size in
        // points.
        QCOMPARE(font.pointSizeF(), 12.0);
    }

    void showsTheProgramsPictureInItsBox() {
        AboutWindow::showAbout();
        const QLabel* picIcon = label("picIcon");
        QCOMPARE(picIcon->size(), QSize(52, 52));
        // The picture is 48 logical pixels in a box of 52, which leaves 2 on each side when
        // centred. On a screen with ratio 2 the pixmap has 96 device pixels, still 48 by this
        // measure.
        QCOMPARE(picIcon->pixmap().deviceIndependentSize(), QSizeF(48, 48));
        // Both pictures must be made for the same ratio, or their images would differ in size and
        // never be equal.
        QCOMPARE(picIcon->pixmap().toImage(),
                 zelbrin::ui::zelbrinPicture(picIcon->devicePixelRatioF()).toImage());
    }

    // Guards against resources that a static library never registered (a null picture).
    void iconIsARowOfKeysOnABlackGround() {
        const QImage picture = zelbrin::ui::zelbrinPicture().toImage();
        // A null picture has an empty image and fails here, before any pixel is read.
        QCOMPARE(picture.size(), QSize(48, 48));
        QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(picture.pixelColor(5, 36), QColor(Qt::white));  // a white key, below the black ones
        QCOMPARE(picture.pixelColor(9, 15), QColor(Qt::black));  // a black key
        QList<int> sizes;
        for (const QSize& size : zelbrin::ui::zelbrinIcon().availableSizes()) sizes.append(size.width());
        // Sorted, so that the test depends on which sizes there are and not on the order the icon
        // lists them in.
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, (QList<int>{16, 22, 24, 32, 48, 64, 128, 256}));
    }

    // Enter on OK and the About command, both waiting for the same pump of a demo: the old
    // window's deletion comes after the About command in that pump, so About must load a new
    // window rather than show the dying one, which would vanish with it.
    void enterAndAboutInOneDemoPumpLeaveANewWindow() {
        RecordingMidiServices services;
        services.addPort("Port A");
        zelbrin::testing::RecordingPresenter presenter;
        zelbrin::ui::MainWindow window(services, presenter);
        ScriptedSleeper sleeper;
        window.demoMenu().useSleeper(&sleeper);
        window.startUp();
        QString titleInTheNextStep;
        // The steps are spaced out so that the demo handles events between them: step 2 opens and
        // marks the window, step 4 queues the keys and the command, and step 6 looks at what came
        // of it.
        sleeper.onSleep = [&](int n) {
            if (n == 2) {
                window.mnuabout()->trigger();
                // Were the old window shown again, step 6 would read this text instead of the
                // title.
                label("lblTitle")->setText(QStringLiteral("stale"));
            }
            if (n == 4) {
                QWidget* ok = AboutWindow::current()->findChild<QPushButton*>(QStringLiteral("cmdOK"));
                // Posted, not sent, so that the keys wait for the demo's next pump. The event
                // queue takes the events over and deletes them, hence new.
                QCoreApplication::postEvent(ok,
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
                QCoreApplication::postEvent(
                    ok, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
                // Queued behind both key events, so the pump handles press, release and About in
                // that order.
                QMetaObject::invokeMethod(window.mnuabout(), &QAction::trigger, Qt::QueuedConnection);
            }
            if (n == 6 && label("lblTitle")) titleInTheNextStep = label("lblTitle")->text();
        };
        // The whole demo runs within this call, with the steps above called from inside it; the
        // checks below rely on that.
        window.mnuPolka()->trigger();
        // A demo that ended sooner would not have got to step 6.
        QVERIFY(sleeper.count > 6);
        QCOMPARE(titleInTheNextStep, title());
        // Back outside the demo, the old window's pending deletion gets its turn; the new window
        // must outlast it.
        QTest::qWait(20);
        QCOMPARE(loadedAboutWindows(), 1);
        QVERIFY(AboutWindow::current());
        QVERIFY(AboutWindow::current()->isVisible());
    }

    void mainWindowPlaysOnBesideItAndTheExitTakesItAlong() {
        RecordingMidiServices services;
        services.addPort("Port A");
        zelbrin::testing::RecordingPresenter presenter;
        zelbrin::ui::MainWindow window(services, presenter);
        QSignalSpy ended(&window, &zelbrin::ui::MainWindow::ended);
        window.startUp();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The icon is asked for at ratio 1.0 whatever the screen's is, to match the plain 48-pixel
        // picture.
        QCOMPARE(window.windowIcon().pixmap(QSize(48, 48), 1.0).toImage(),
                 zelbrin::ui::zelbrinPicture().toImage());

        window.mnuabout()->trigger();
        // Kept as a QPointer so that the end of the test can see the window deleted.
        QPointer<AboutWindow> about = AboutWindow::current();
        QVERIFY(about && about->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(about));

        // The piano, with the About window in front and active.
        zelbrin::ui::PianoKey* key31 = nullptr;
        for (auto* key : window.findChildren<zelbrin::ui::PianoKey*>())
            if (key->index() == 31) key31 = key;
        QVERIFY(key31);
        // Drops what starting up has sent, so that the comparison sees the click's messages alone.
        services.clearCalls();
        QTest::mouseClick(key31, Qt::LeftButton);
        // Press and release of the key: status 0x90 is note-on for the first channel and 0x54 is
        // note 84, first with velocity 0x7F (127), then with velocity 0, which ends the note.
        QCOMPARE(sentWords(services), (std::vector<std::uint32_t>{0x7F5490, 0x005490}));

        // The instrument list.
        auto* sounds = window.findChild<QListWidget*>(QStringLiteral("lst_sound_list"));
        QVERIFY(sounds);
        services.clearCalls();
        const QRect row = sounds->visualItemRect(sounds->item(5));
        // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not
        // to the list itself.
        QTest::mouseClick(sounds->viewport(), Qt::LeftButton, {}, row.center());
        // Item 5 sends two messages on the first channel: 0xB0 with controller 0 and value 0,
        // which selects the bank, then 0xC0 with program 5. The order matters, as a bank takes
        // effect with the program change that follows it.
        QCOMPARE(sentWords(services), (std::vector<std::uint32_t>{0x0000B0, 0x0005C0}));

        // About again from the menu: still the one window.
        window.mnuabout()->trigger();
        QCOMPARE(AboutWindow::current(), about.data());
        QVERIFY(about->isVisible());

        window.mnuexit()->trigger();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!window.isVisible());
        // The About window has no parent that would delete it, so the exit has to close it itself;
        // its deletion may come later, hence the wait.
        QTRY_VERIFY(about.isNull());
        QVERIFY(AboutWindow::current() == nullptr);
        // The whole run, exit included, must have put no message box before the user.
        QVERIFY(presenter.boxes.empty());
    }
};

ZELBRIN_QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
