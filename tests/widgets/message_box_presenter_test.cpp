// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message boxes come one at a time: a box asked for while another is up
// waits for it to close, and the exit drops the boxes still waiting.
#include "ui/message_box_presenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using zelbrin::ui::MessageBoxPresenter;

namespace {

int shownBoxes() {
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible()) ++shown;
    }
    return shown;
}

// Closes each box once it is up, noting its text and how many boxes were up with it;
// the first box asked for more (from within its own showing, as a key released by the
// box's taking the keyboard does) before it is closed.
class BoxCloser : public QObject {
public:
    BoxCloser(MessageBoxPresenter& presenter, std::function<void()> whileFirstIsUp)
        : presenter_(presenter), whileFirstIsUp_(std::move(whileFirstIsUp)) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            if (whileFirstIsUp_) std::exchange(whileFirstIsUp_, nullptr)();
            texts << box->text();
            mostShown = std::max(mostShown, shownBoxes());
            box->accept();
        });
        poll_.start(10);
    }
    QStringList texts;
    int mostShown = 0;

private:
    MessageBoxPresenter& presenter_;
    std::function<void()> whileFirstIsUp_;
    QTimer poll_;
};

}  // namespace

class MessageBoxPresenterTest : public QObject {
    Q_OBJECT

private slots:
    void aBoxAskedForWhileOneIsUpFollowsIt() {
        MessageBoxPresenter presenter;
        bool returnedAtOnce = false;
        BoxCloser closer(presenter, [&] {
            presenter.present("second");
            presenter.present("third");
            returnedAtOnce = true;
        });
        presenter.present("first");
        QVERIFY(returnedAtOnce);
        QCOMPARE(closer.texts, (QStringList{"first", "second", "third"}));
        QCOMPARE(closer.mostShown, 1);
        // The next box, asked for with none up, shows as before.
        presenter.present("fourth");
        QCOMPARE(closer.texts.last(), QStringLiteral("fourth"));
    }

    void theExitDropsTheBoxesStillWaiting() {
        MessageBoxPresenter presenter;
        BoxCloser closer(presenter, [&] {
            presenter.present("waiting");
            presenter.silence();
        });
        presenter.present("up");
        QCOMPARE(closer.texts, QStringList{"up"});
        presenter.present("after the exit");
        QCOMPARE(closer.texts, QStringList{"up"});
    }
};

QTEST_MAIN(MessageBoxPresenterTest)
#include "message_box_presenter_test.moc"
