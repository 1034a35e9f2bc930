// SPDX-License-Identifier: GPL-3.0-or-later
// The window's two lists (device and instrument). A list raises `choiceClick` once per
// choice: a selection by the user, by the keyboard or by code, and also a click on the
// entry that is already selected (choosing the open device again reopens it). It never
// chooses on its own: no type-ahead, and taking the focus leaves it as it was, also with
// nothing chosen. Up, Down, Home, End, Page Up and Page Down move the choice, and the
// list does nothing with any other key. Its key-downs and mouse presses are reported
// first, so the window can hand the focus back to the piano before the list acts on
// them: all but the moves and the modifier keys alone (so that Shift+Tab and Ctrl+End
// work here). The list draws a frame in the selection's colour while it has the focus.
#pragma once

#include <QListWidget>

class QKeyEvent;

#include "midi/device_list_control.h"

namespace zelbrin::ui {

class ChoiceList : public QListWidget {
    Q_OBJECT
public:
    explicit ChoiceList(QWidget* parent);

    // Selects row and raises choiceClick exactly once, also when row was selected.
    void selectRow(int row);

    // Whether the key moves the choice in a list that has the focus.
    static bool movesTheChoice(const QKeyEvent& event);
    // Whether a list keeps the focus under the key: a move, or a modifier key alone.
    static bool keepsTheFocus(const QKeyEvent& event);

signals:
    void choiceClick();
    // Every key-down; the list acts on it afterwards only if it movesTheChoice.
    void listKeyDown(QKeyEvent* event);
    void listMouseDown();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Ctrl+click and Ctrl+Space choose the entry like a plain click instead of clearing
    // it: one entry always shows chosen, the one whose device or program is in use.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};

// FillDeviceList's view of the device list: entry texts are device names as the system
// gives them (see system_text.h) and each entry's datum is its device id.
class ListDeviceControl : public midi::DeviceListControl {
public:
    explicit ListDeviceControl(QListWidget& list) : list_(list) {}

    void Clear() override;
    void AddItem(const std::string& text) override;
    int NewIndex() const override;
    std::int32_t ItemData(int index) const override;
    void SetItemData(int index, std::int32_t value) override;

    // Whether the entry at index carries a device id (the "no device" notice does not).
    static bool hasDevice(const QListWidgetItem* item);

private:
    QListWidget& list_;
};

}  // namespace zelbrin::ui
