#include "ui/message_box_presenter.h"

#include <QMessageBox>

#include "ui/system_text.h"
#include "zelbrin/version.h"

namespace zelbrin::ui {

void MessageBoxPresenter::present(const std::string& text) {
    if (silenced_) return;
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(AppTitle), systemText(text), QMessageBox::Ok);
    box.exec();
}

}  // namespace zelbrin::ui
