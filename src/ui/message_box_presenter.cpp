#include "ui/message_box_presenter.h"

#include <QMessageBox>

#include "ui/system_text.h"
#include "zelbrin/version.h"

namespace zelbrin::ui {

void MessageBoxPresenter::present(const std::string& text) {
    if (silenced_) return;
    waiting_.push_back(text);
    // One box at a time. A box opened inside another's loop, from within the window
    // system's delivery of an event, can leave Qt's X11 event source unread until
    // something else wakes it: a close request sent then is never seen, and the program
    // cannot be closed.
    if (showing_) return;
    showing_ = true;
    while (!waiting_.empty() && !silenced_) {
        const std::string next = std::move(waiting_.front());
        waiting_.pop_front();
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(AppTitle), systemText(next), QMessageBox::Ok);
        box.exec();
    }
    waiting_.clear();
    showing_ = false;
}

}  // namespace zelbrin::ui
