// The app's ErrorPresenter: one modal box per message, OK alone, no icon, the
// application title as caption. Once the program's exit has begun it shows nothing, so
// nothing that runs on during the exit can put a box up.
#pragma once

#include "midi/error_presenter.h"

namespace zelbrin::ui {

class MessageBoxPresenter : public ErrorPresenter {
public:
    void present(const std::string& text) override;
    void silence() { silenced_ = true; }

private:
    bool silenced_ = false;
};

}  // namespace zelbrin::ui
