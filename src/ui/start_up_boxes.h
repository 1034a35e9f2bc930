// SPDX-License-Identifier: GPL-3.0-or-later
// The window's boxes, passed on to the app's presenter, with one rule for start-up: a
// cause shows one box there, however many of start-up's opens meet it (port 0, then the
// chosen entry, which is the same synthesizer for the mapper). The sends that follow a
// failed open are start-up's to drop (see MainWindow::sendInstrument), not this one's.
// Outside start-up every box is passed on as it comes.
#pragma once

#include <set>
#include <string>

#include "midi/error_presenter.h"

namespace zelbrin::ui {

class StartUpBoxes : public ErrorPresenter {
public:
    // presenter must outlive this.
    explicit StartUpBoxes(ErrorPresenter& presenter) : presenter_(presenter) {}

    // Between these, a text shown once already is not shown again.
    void beginStartUp() { startingUp_ = true; }
    void endStartUp() {
        startingUp_ = false;
        shown_.clear();
    }
    bool startingUp() const { return startingUp_; }

    void present(const std::string& text) override;

private:
    ErrorPresenter& presenter_;
    bool startingUp_ = false;
    std::set<std::string> shown_;
};

}  // namespace zelbrin::ui
