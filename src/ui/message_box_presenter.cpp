// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_box_presenter.h"

#include <QMessageBox>

#include "i18n/core_texts.h"
#include "ui/system_text.h"
#include "zelbrin/version.h"

namespace zelbrin::ui {

void MessageBoxPresenter::present(const std::string& text) {
    if (silenced_) return;
    waiting_.push_back(text);
    // One box at a time: a box opened inside another's loop (from the first box's taking
    // the keyboard, say) stacks a second modal loop on the first, which has to be closed
    // from the inside out, and a close request of the window manager's was seen to go
    // unheard there.
    if (showing_) return;
    showing_ = true;
    while (!waiting_.empty() && !silenced_) {
        const std::string next = std::move(waiting_.front());
        waiting_.pop_front();
        // The texts come in English from the core (or in the system's language from Windows).
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(AppTitle), i18n::messageText(systemText(next)),
                        QMessageBox::Ok);
        box.exec();
    }
    waiting_.clear();
    showing_ = false;
}

}  // namespace zelbrin::ui
