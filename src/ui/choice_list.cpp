#include "ui/choice_list.h"

#include <QKeyEvent>
#include <QMouseEvent>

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

void ChoiceList::keyPressEvent(QKeyEvent* event) {
    emit listKeyDown();
    QListWidget::keyPressEvent(event);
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
