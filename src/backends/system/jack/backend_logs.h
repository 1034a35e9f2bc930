// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the diagnostics of alsa-lib and libjack off stderr: both print by default when
// a device or server is missing, which is the normal case on many desktops. It does
// not touch FluidSynth's log, which the synthesizer routes itself.
#pragma once

namespace zelbrin::midi {

// Installs silent error and info handlers in alsa-lib and libjack for the whole
// process; libjack's errors still reach JackClientLosses, which one of them concerns.
// Safe to call any number of times from any thread; only the first call acts.
void silenceBackendLogs();

}  // namespace zelbrin::midi
