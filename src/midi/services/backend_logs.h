// Keeps the diagnostics of alsa-lib and libjack off stderr: both print by default when
// a device or server is missing, which is the normal case on many desktops. It does
// not touch FluidSynth's log, which the synthesizer routes itself.
#pragma once

namespace zelbrin::midi {

// Installs silent error and info handlers in alsa-lib and libjack for the whole
// process; libjack's errors still reach JackClientLosses, which one of them concerns.
// Safe to call any number of times from any thread; only the first call acts.
void silenceBackendLogs();

// While one lives, what GLib-based libraries log on this thread through GLib's default
// handler is dropped; other threads' messages print as before. For libinstpatch, which
// FluidSynth asks to read a file its own loader refused, and which then complains
// about a file that is no SoundFont on stderr.
class QuietGlibOnThisThread {
public:
    QuietGlibOnThisThread();
    ~QuietGlibOnThisThread();
    QuietGlibOnThisThread(const QuietGlibOnThisThread&) = delete;
    QuietGlibOnThisThread& operator=(const QuietGlibOnThisThread&) = delete;
};

}  // namespace zelbrin::midi
