// SPDX-License-Identifier: GPL-3.0-or-later
// The warning guard itself, run through QtTest as the widget tests run: a warning or a
// critical message inside a test function and one after the run make the run fail and
// are listed; a declared one and the offscreen platform's own notes do not count.
// Each ctest entry runs a few of the functions below and reads the outcome.
#include <QTest>

#include "support/qt_warning_guard.h"

namespace {

bool warnAtExit = false;

}  // namespace

class QtWarningGuardCheck : public QObject {
    Q_OBJECT
public:
    ~QtWarningGuardCheck() override {
        if (warnAtExit) qWarning("warning while the test object goes");
    }

private slots:
    void warns() { qWarning("deliberate warning"); }
    void critical() { qCritical("deliberate critical"); }
    void warnsAtExit() { warnAtExit = true; }
    void declaredWarning() {
        zelbrin::testing::expectQtMessage(QtWarningMsg, QRegularExpression("^declared"));
        qWarning("declared warning");
    }
    void platformNote() { qWarning("This plugin does not support raise()"); }
};

ZELBRIN_QTEST_MAIN(QtWarningGuardCheck)
#include "qt_warning_guard_check.moc"
