// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: the program's picture, title and version, a short description and a
// closing line. It keeps no state and touches nothing outside itself; at most one exists.
#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

namespace zelbrin::ui {

class AboutWindow : public QDialog {
    Q_OBJECT

public:
    // What the About command does: loads the window when none is loaded (running its Load
    // afresh), otherwise brings the loaded one to the front without loading it again.
    // The window has no owner and is not modal; it deletes itself when closed.
    static AboutWindow* showAbout();

    // The loaded window, or nullptr when none is loaded.
    static AboutWindow* current();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

public slots:
    // Esc: closes the window, as OK does.
    void reject() override;

private slots:
    void onOkClick();

private:
    AboutWindow();
    void onLoad();

    QLabel* picIcon_;
    QLabel* lblTitle_;
    QLabel* lblVersion_;
    QLabel* lblDescription_;
    std::array<QWidget*, 2> Line1_;
    QLabel* lblDisclaimer_;
    QPushButton* cmdOK_;
};

}  // namespace zelbrin::ui
