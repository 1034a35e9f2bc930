// SPDX-License-Identifier: GPL-3.0-or-later
// While one lives, what GLib-based libraries log on this thread through GLib's default
// handler is dropped; other threads' messages print as before. For libinstpatch, which
// FluidSynth asks to read a file its own loader refused, and which then complains
// about a file that is no SoundFont on stderr. Part of the synthesizer's engine library.
#pragma once

namespace zelbrin::midi {

class QuietGlibOnThisThread {
public:
    QuietGlibOnThisThread();
    ~QuietGlibOnThisThread();
    QuietGlibOnThisThread(const QuietGlibOnThisThread&) = delete;
    QuietGlibOnThisThread& operator=(const QuietGlibOnThisThread&) = delete;
};

}  // namespace zelbrin::midi
