#include "ui/first_paint.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace zelbrin::ui {

namespace {

// Watches the window's paint events; the first one's handling done, calls and goes.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> done) : QObject(&window), done_(std::move(done)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !fired_) {
            fired_ = true;
            watched->removeEventFilter(this);
            // Queued: the paint itself runs first.
            QTimer::singleShot(0, this, [this] {
                done_();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> done_;
    bool fired_ = false;
};

}  // namespace

void callAfterFirstPaint(QWidget& window, std::function<void()> done) {
    new FirstPaintWatch(window, std::move(done));
}

}  // namespace zelbrin::ui
