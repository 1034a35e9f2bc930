// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/choice_list.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/system_text.h"

namespace zelbrin::ui {

namespace {
constexpr int DeviceIdRole = Qt::UserRole;
}

ChoiceList::ChoiceList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    // The chosen entry shows in the selection's colours whatever has the focus: a list
    // without it draws from the inactive colours, where Windows gives a selection the
    // colour of the window itself.
    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) emit choiceClick();
    });
}

void ChoiceList::selectRow(int row) {
    if (row < 0 || row >= count()) return;
    if (currentRow() == row) {
        emit choiceClick();
    } else {
        setCurrentRow(row);
    }
}

bool ChoiceList::movesTheChoice(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return !event.modifiers().testFlag(Qt::AltModifier);
        default:
            return false;
    }
}

bool ChoiceList::keepsTheFocus(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
            return true;
        default:
            return movesTheChoice(event);
    }
}

void ChoiceList::keyPressEvent(QKeyEvent* event) {
    emit listKeyDown(event);
    if (movesTheChoice(*event) && hasFocus()) {
        QListWidget::keyPressEvent(event);
        // Also a move that finds no other entry (Up at the top) is the list's: it goes
        // no further, where the window would take Up for the velocity.
        event->accept();
        return;
    }
    // Not the list's: no type-ahead, no Space or Enter choosing the current entry.
    event->accept();
}

void ChoiceList::focusInEvent(QFocusEvent* event) {
    // An item view that takes the focus by the keyboard or a window's activation makes
    // its first entry current when none is, which here would choose it: the device
    // list shows nothing chosen while the chosen port is away, and a box closed with
    // Enter gives the focus back. Taken as a mouse's focus, the view leaves it alone.
    QFocusEvent asByMouse(event->type(), Qt::MouseFocusReason);
    QListWidget::focusInEvent(&asByMouse);
    update();
    viewport()->update();
}

void ChoiceList::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    update();
    viewport()->update();
}

void ChoiceList::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    // A line inside the frame as well: the styles' frames are as thin as a pixel.
    if (!hasFocus()) return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Active, QPalette::Highlight));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}

bool ChoiceList::event(QEvent* event) {
    const bool handled = QListWidget::event(event);
    // Over the frame, the one part of the list that its entries' viewport leaves
    // uncovered.
    if (event->type() == QEvent::Paint && hasFocus() && frameWidth() > 0) {
        QPainter painter(this);
        const qreal width = frameWidth();
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), width, Qt::SolidLine,
                            Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
    return handled;
}

void ChoiceList::mousePressEvent(QMouseEvent* event) {
    emit listMouseDown();
    const int before = currentRow();
    QListWidget::mousePressEvent(event);
    // A press that selected another entry has raised choiceClick through the row change;
    // a press on the entry already selected raises it here.
    const QListWidgetItem* hit = itemAt(event->position().toPoint());
    if (hit && row(hit) == before && currentRow() == before) emit choiceClick();
}

QItemSelectionModel::SelectionFlags ChoiceList::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const {
    QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    if (flags.testFlag(QItemSelectionModel::Deselect))
        flags = (flags & ~QItemSelectionModel::Deselect) | QItemSelectionModel::ClearAndSelect;
    return flags;
}

void ListDeviceControl::Clear() {
    list_.clear();
}

void ListDeviceControl::AddItem(const std::string& text) {
    list_.addItem(systemText(text));
}

int ListDeviceControl::NewIndex() const {
    return list_.count() - 1;
}

std::int32_t ListDeviceControl::ItemData(int index) const {
    const QListWidgetItem* item = list_.item(index);
    return item ? item->data(DeviceIdRole).toInt() : 0;
}

void ListDeviceControl::SetItemData(int index, std::int32_t value) {
    if (QListWidgetItem* item = list_.item(index)) item->setData(DeviceIdRole, value);
}

bool ListDeviceControl::hasDevice(const QListWidgetItem* item) {
    return item && item->data(DeviceIdRole).isValid();
}

}  // namespace zelbrin::ui
