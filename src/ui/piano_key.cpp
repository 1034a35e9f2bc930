// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/piano_key.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "ui/twips.h"

namespace zelbrin::ui {

PianoKey::PianoKey(const piano::KeyInfo& info, QWidget* parent) : QAbstractButton(parent), info_(info) {
    setCheckable(true);
    setAutoExclusive(false);
    setText(QString(QChar::fromLatin1(info.label)));
    setObjectName(QStringLiteral("key%1").arg(info.index));
    setAccessibleName(text());
    setAccessibleDescription(QString::fromLatin1(info.pitch));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the keys; a click does not take the focus itself, the piano logic
    // moves it to key 0.
    setFocusPolicy(Qt::TabFocus);
    const bool black = info.colour == piano::KeyColour::Black;
    setGeometry(twipsRect(info.leftTwips, piano::KeyTopTwips,
                          black ? piano::BlackKeyWidthTwips : piano::WhiteKeyWidthTwips,
                          black ? piano::BlackKeyHeightTwips : piano::WhiteKeyHeightTwips));
}

QSize PianoKey::sizeHint() const {
    return size();
}

namespace {

// A Windows-style bevel two lines deep, each line one logical pixel, so that it keeps its
// weight at every device pixel ratio (a cosmetic line would thin to one device pixel).
// Raised: light above and left, shadow below and right; sunken: the other way round.
void drawBevel(QPainter& p, const QRect& r, const QPalette& pal, bool sunken) {
    const auto colour = [&pal](QPalette::ColorRole role) { return pal.color(QPalette::Active, role); };
    const QColor outerLit = colour(sunken ? QPalette::Shadow : QPalette::Light);
    const QColor outerShade = colour(sunken ? QPalette::Light : QPalette::Shadow);
    const QColor innerLit = colour(sunken ? QPalette::Dark : QPalette::Midlight);
    const QColor innerShade = colour(sunken ? QPalette::Midlight : QPalette::Dark);
    const auto frame = [&p](const QRect& box, const QColor& lit, const QColor& shade) {
        p.fillRect(QRect(box.left(), box.top(), box.width(), 1), lit);
        p.fillRect(QRect(box.left(), box.top(), 1, box.height()), lit);
        p.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), shade);
        p.fillRect(QRect(box.right(), box.top(), 1, box.height()), shade);
    };
    frame(r, outerLit, outerShade);
    frame(r.adjusted(1, 1, -1, -1), innerLit, innerShade);
}

}  // namespace

void PianoKey::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool black = info_.colour == piano::KeyColour::Black;
    const bool sunken = isChecked();
    const QPalette& pal = palette();
    // The raised faces in the system's colours; a pressed key's face shows at a glance:
    // a white key darkens, a black one lightens, in the palette's own shades. The active
    // group throughout, so the keys look the same behind a message box (Windows' inactive
    // palette gives highlighted text the colour of text, a black key's face).
    const QPalette::ColorRole faceRole = black ? (sunken ? QPalette::Shadow : QPalette::WindowText)
                                               : (sunken ? QPalette::Mid : QPalette::Base);
    const QColor face = pal.color(QPalette::Active, faceRole);
    const QColor ink = pal.color(QPalette::Active, black ? QPalette::HighlightedText : QPalette::ButtonText);
    p.fillRect(rect(), face);
    drawBevel(p, rect(), pal, sunken);

    // The label sits low on the face, where a finger rests; a pressed key moves it by
    // one pixel, as a sunken button does.
    const QFontMetrics fm(font());
    const int lineHeight = fm.height();
    QRect label(0, height() - lineHeight - (black ? 6 : 10), width(), lineHeight);
    if (sunken) label.translate(1, 1);
    p.setPen(ink);
    p.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect =
            fm.boundingRect(label, Qt::AlignHCenter | Qt::AlignVCenter, text()).adjusted(-2, -1, 2, 1);
        focus.backgroundColor = face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void PianoKey::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit mouseDown(info_.index, event->position().toPoint());
}

void PianoKey::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit mouseDown(info_.index, event->position().toPoint());
}

void PianoKey::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    emit mouseUp(info_.index);
}

void PianoKey::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (event->buttons() != Qt::NoButton) emit mouseMove(info_.index, event->position().toPoint());
}

void PianoKey::keyPressEvent(QKeyEvent* event) {
    event->accept();
    emit keyDown(event);
}

void PianoKey::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    emit keyUp(event);
}

}  // namespace zelbrin::ui
