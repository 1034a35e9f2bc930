// SPDX-License-Identifier: GPL-3.0-or-later
// One line of text in a place another widget sizes, such as a menu bar's corner, in that
// widget's face or, where the place is shorter than the line's letters (a system face
// whose letters are taller than the bar it draws), a little smaller. The line, centred as
// a label centres it, is moved up or down where that would cut its letters' tops or
// bottoms: the line box includes the face's leading, which the letters need not fill.
#pragma once

#include <QLabel>

namespace zelbrin::ui {

class StateLabel : public QLabel {
    Q_OBJECT
public:
    explicit StateLabel(QWidget* parent);

    // Shows text, in the face that fits it.
    void showText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitFace();
};

}  // namespace zelbrin::ui
