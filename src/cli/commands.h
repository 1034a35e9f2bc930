// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line asks for besides the window, each printing as the man page says
// and returning the exit status; and the choice of the device and instrument the window
// starts on. Output goes to stdout, errors to stderr, each error as "zelbrin: ...".
#pragma once

#include <QString>
#include <optional>

#include "cli/command_line.h"
#include "midi/entry_choice.h"
#include "midi/services/midi_services.h"

namespace zelbrin::cli {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;  // no display, a file that cannot be written
inline constexpr int ExitUsage = 2;    // a wrong option, value or name

// A wrong command line: the error line, then the usage hint. Returns ExitUsage.
int reportUsageError(const QString& error);
// No display: the line that says so. Returns ExitFailure.
int reportNoDisplay(const QString& reason);

// --help, --version, --list-demos and --export-demo, which need neither a device nor a
// display.
int runCommand(const CommandLine& line);

// --list-devices: the device list as the window fills it now from services, one entry a
// line, "number<TAB>name", the mapper's entry first.
int listDevices(midi::MidiServices& services);

// --device and --instrument resolved against the lists as the window fills them (the
// device list read from services now). Nothing: a word that names no entry or several;
// the error and the candidates are printed then.
std::optional<midi::StartRows> chooseStartRows(const CommandLine& line, midi::MidiServices& services);

}  // namespace zelbrin::cli
