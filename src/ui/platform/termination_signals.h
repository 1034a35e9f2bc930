// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGHUP (the session ending) and SIGINT (Ctrl+C in a terminal), caught from
// main's first line on, so that one arriving at any moment takes the same exit as the
// close box: before the window exists start-up ends, afterwards a callback runs on the
// window's thread. A signal the program was started with ignored (nohup's SIGHUP, a
// shell's background SIGINT) stays ignored: it is not the user's to send. On Windows the
// session's end closes the window, and none of this does anything.
#pragma once

#include <functional>

class QObject;

namespace zelbrin::ui {

// Call first in main: from now on the signals are recorded.
void catchTerminationSignals();

// For the commands that print or write and end: the signals get their inherited actions
// back, and one caught meanwhile is raised again under them, as if it came now.
void releaseTerminationSignals();

// Whether one of the signals was caught.
bool terminationRequested();

// From here on a signal, also one caught before, calls onSignal once, on context's thread
// while its event loop (or a box's, or a demo's pump) runs; context must outlive the
// application's loop.
void routeTerminationSignals(QObject& context, std::function<void()> onSignal);

}  // namespace zelbrin::ui
