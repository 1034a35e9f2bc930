// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/state_label.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zelbrin::ui {

StateLabel::StateLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void StateLabel::showText(const QString& text) {
    setText(text);
    fitFace();
}

void StateLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitFace();
}

void StateLabel::fitFace() {
    const qreal room = contentsRect().height();
    if (room <= 0 || text().isEmpty()) return;
    QFont face = parentWidget()->font();
    while (face.pointSizeF() > 4 && QFontMetricsF(face).tightBoundingRect(text()).height() > room)
        face.setPointSizeF(face.pointSizeF() - 0.25);
    // The face is the label's own, so that what reads it (a layout, a test of what is
    // drawn) sees the size drawn; setting the parent's face again follows it from then on.
    if (face != font()) setFont(face == parentWidget()->font() ? QFont() : face);
}

void StateLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF room = contentsRect();
    const QFontMetricsF metrics(font());
    const QRectF ink = metrics.tightBoundingRect(text());
    qreal baseline = room.top() + (room.height() - metrics.height()) / 2 + metrics.ascent();
    if (baseline + ink.bottom() > room.bottom()) baseline = room.bottom() - ink.bottom();
    if (baseline + ink.top() < room.top()) baseline = room.top() - ink.top();
    // Laid out as a label lays out its line, from the top of the line box found above.
    const QRectF line(room.left(), baseline - metrics.ascent(), room.width(), metrics.height());
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    p.drawText(line, static_cast<int>(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop, text());
}

}  // namespace zelbrin::ui
