// Calls something once a window has been painted on the screen for the first time: for
// work that would only slow the window's start if it ran sooner.
#pragma once

#include <functional>

class QWidget;

namespace zelbrin::ui {

// Calls done once, on the window's thread, right after the first paint of window (shown
// already, or about to be), or never when window goes first. window owns what this sets
// up.
void callAfterFirstPaint(QWidget& window, std::function<void()> done);

}  // namespace zelbrin::ui
