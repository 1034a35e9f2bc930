#include "ui/help_label.h"

#include <QMouseEvent>

namespace zelbrin::ui {

HelpLabel::HelpLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void HelpLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace zelbrin::ui
