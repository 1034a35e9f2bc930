// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start_up_boxes.h"

namespace zelbrin::ui {

void StartUpBoxes::present(const std::string& text) {
    // Marked before the box: what runs while it shows may meet the same cause again.
    if (startingUp_ && !shown_.insert(text).second) return;
    presenter_.present(text);
}

}  // namespace zelbrin::ui
