// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace zelbrin::ui {

HelpLabel::HelpLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void HelpLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Glyph widths do not scale exactly with the device pixel ratio (at 1.5 the longest
    // line grows to the label's edge): the face shrinks in quarter points until the text,
    // as this painter lays it out, fits the label with a pixel to spare, across and down (a
    // translation's lines may be longer, its face's lines taller).
    const QRect room = contentsRect();
    const int flags = static_cast<int>(alignment());
    QFont font = this->font();
    p.setFont(font);
    const auto overflows = [&] {
        const QRect needed = p.boundingRect(room, flags, text());
        return needed.width() > room.width() - 1 || needed.height() > room.height() - 1;
    };
    while (font.pointSizeF() > 4 && overflows()) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        p.setFont(font);
    }
    style()->drawItemText(&p, room, flags, palette(), isEnabled(), text(), foregroundRole());
}

void HelpLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace zelbrin::ui
