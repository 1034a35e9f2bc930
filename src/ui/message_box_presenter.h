// SPDX-License-Identifier: GPL-3.0-or-later
// The app's ErrorPresenter: one modal box per message, OK alone, no icon, the
// application title as caption. Once the program's exit has begun it shows nothing, so
// nothing that runs on during the exit can put a box up.
#pragma once

#include <deque>
#include <string>

#include "midi/error_presenter.h"

namespace zelbrin::ui {

class MessageBoxPresenter : public ErrorPresenter {
public:
    // Shows the box and returns once it is closed. Asked for while a box is up (a key
    // released because that box took the keyboard, a message arriving from the MIDI
    // input), it returns at once and its box follows when the one up is closed.
    void present(const std::string& text) override;
    // Also drops the boxes still waiting their turn.
    void silence() { silenced_ = true; }

private:
    bool silenced_ = false;
    bool showing_ = false;
    std::deque<std::string> waiting_;
};

}  // namespace zelbrin::ui
