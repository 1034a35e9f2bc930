// SPDX-License-Identifier: GPL-3.0-or-later
// How a held computer key reaches the window: on X11 the server is asked to send a held
// key's auto-repeat as repeated presses alone, without the release before each one, which
// the toolkit cannot always tell from a real release (a held key would then sound again
// and again). Elsewhere the platform already reports repeats as presses.
#pragma once

namespace zelbrin::ui {

// Call once, after the application object exists. Does nothing off X11 or where the
// server lacks the keyboard extension; the window's own check of the repeat flag stays.
void useDetectableAutoRepeat();

}  // namespace zelbrin::ui
