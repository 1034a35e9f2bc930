// SPDX-License-Identifier: GPL-3.0-or-later
// The call at a window's first paint: not before the window is on the screen, once only,
// and not at all for a window that goes first.
#include "ui/first_paint.h"

#include <QWidget>
#include <QtTest>
#include <memory>

class FirstPaintTest : public QObject {
    Q_OBJECT

private slots:
    // Faults guarded: work meant to wait for the window running before its first paint,
    // or again on each repaint.
    void callsOnceAtTheFirstPaint() {
        QWidget window;
        window.resize(200, 100);
        int calls = 0;
        bool painted = false;
        zelbrin::ui::callAtFirstPaint(window, [&] {
            painted = !window.visibleRegion().isEmpty();
            ++calls;
        });
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(calls, 1);
        QVERIFY(painted);
        window.update();
        window.repaint();
        QTest::qWait(50);
        QCOMPARE(calls, 1);
    }

    void aWindowGoneBeforeItsPaintCallsNothing() {
        int calls = 0;
        {
            auto window = std::make_unique<QWidget>();
            zelbrin::ui::callAtFirstPaint(*window, [&] { ++calls; });
        }
        QTest::qWait(50);
        QCOMPARE(calls, 0);
    }
};

QTEST_MAIN(FirstPaintTest)
#include "first_paint_test.moc"
