// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/first_paint.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <utility>

namespace zelbrin::ui {

namespace {

// Watches the window's paint events; at the first one, calls and goes.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> done) : QObject(&window), done_(std::move(done)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !fired_) {
            // Set before the call: should done_ run events that paint the window again, it is
            // still not called twice.
            fired_ = true;
            watched->removeEventFilter(this);
            done_();
            // Deferred, as this object's own function is still running.
            deleteLater();
        }
        // The paint goes on to the window as usual.
        return false;
    }

private:
    std::function<void()> done_;
    bool fired_ = false;
};

}  // namespace

void callAtFirstPaint(QWidget& window, std::function<void()> done) {
    new FirstPaintWatch(window, std::move(done));
}

}  // namespace zelbrin::ui
