// SPDX-License-Identifier: GPL-3.0-or-later
// Calls something once a window is on the screen, as its first paint begins: for work
// that would only slow the window's start if it ran sooner.
#pragma once

#include <functional>

class QWidget;

namespace zelbrin::ui {

// Calls done once, on the window's thread, as the first paint of window (shown already,
// or about to be) begins, or never when window goes first. window owns what this sets up.
void callAtFirstPaint(QWidget& window, std::function<void()> done);

}  // namespace zelbrin::ui
