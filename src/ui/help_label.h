// SPDX-License-Identifier: GPL-3.0-or-later
// The help label: multi-line text on its own background, drawn in the window's face or,
// where its lines would not fit at that size, a little smaller; and a Click (press and
// release on the label) that stops a playing demo.
#pragma once

#include <QLabel>

namespace zelbrin::ui {

class HelpLabel : public QLabel {
    Q_OBJECT
public:
    explicit HelpLabel(QWidget* parent);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace zelbrin::ui
