// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a top-level window without a task-bar button of its own. X11 has a hint for that,
// which Qt keeps when it is set before the window is first mapped; Windows goes by the
// window's owner, which Qt sets from the transient parent each time the window is shown.
// Elsewhere it does nothing.
#pragma once

class QWidget;

namespace zelbrin::ui {

// Call before window is first shown, once the application object exists.
void keepOutOfTaskBar(QWidget& window);

}  // namespace zelbrin::ui
