#include "ui/piano_key.h"

#include <qdrawutil.h>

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

void PianoKey::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool black = info_.colour == piano::KeyColour::Black;
    const bool sunken = isChecked();
    const QPalette& pal = palette();
    // The keys look the same in an inactive window (behind a message box, say): Windows'
    // inactive palette gives highlighted text the colour of text, a black key's face.
    const QColor face = pal.color(QPalette::Active, black ? QPalette::WindowText : QPalette::Base);
    const QColor ink = pal.color(QPalette::Active, black ? QPalette::HighlightedText : QPalette::ButtonText);
    const QBrush fill(face);
    qDrawWinButton(&p, rect(), pal, sunken, &fill);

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
    emit mouseDown(info_.index);
}

void PianoKey::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit mouseDown(info_.index);
}

void PianoKey::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    emit mouseUp(info_.index);
}

void PianoKey::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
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
