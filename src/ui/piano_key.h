// SPDX-License-Identifier: GPL-3.0-or-later
// One key of the on-screen piano: a two-state push button (checked = shown pressed)
// drawn raised or sunken in the palette's colours, with its computer key as label.
// It plays nothing itself: every key and mouse event is handed on through a signal,
// and only the piano logic changes the pressed state.
#pragma once

#include <QAbstractButton>

#include "piano/key_map.h"

class QKeyEvent;

namespace zelbrin::ui {

class PianoKey : public QAbstractButton {
    Q_OBJECT
public:
    PianoKey(const piano::KeyInfo& info, QWidget* parent);

    piano::KeyIndex index() const { return info_.index; }
    QSize sizeHint() const override;

signals:
    // Any button; a double click counts as a press, so every release has its press. at
    // is where, in the key's own pixels.
    void mouseDown(piano::KeyIndex index, QPoint at);
    void mouseUp(piano::KeyIndex index);
    // The mouse moved with a button held; the toolkit gives every such move to the key
    // of the press, wherever the pointer is (at, in that key's pixels).
    void mouseMove(piano::KeyIndex index, QPoint at);
    void keyDown(QKeyEvent* event);
    void keyUp(QKeyEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    const piano::KeyInfo& info_;
};

}  // namespace zelbrin::ui
