// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: GNU-style options (QCommandLineParser) turned into what the
// program is to do, or into the one line that says which option or value is wrong. Qt's
// own options (-platform, -style, ...) are left for Qt, which takes them from argv
// itself. Checks no device and touches no display.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "piano/playing.h"

namespace zelbrin::cli {

enum class Action { StartWindow, Help, Version, ListDevices, ListDemos, ExportDemo };

struct CommandLine {
    Action action = Action::StartWindow;
    QString device;           // StartWindow: --device's word, empty for entry 0
    QString instrument;       // StartWindow: --instrument's word, empty for entry 0
    bool midiThrough = true;  // StartWindow: the MIDI input passed on to the device
    // StartWindow: --octave, --velocity and --channel (given 1..16, kept 0..15); the
    // defaults where not given.
    piano::Playing playing;
    QString demo;                       // ExportDemo: a demo's key, one findDemo knows
    QString file;                       // ExportDemo: the file to write
    std::optional<std::uint64_t> seed;  // ExportDemo of the random demo only
    // Qt's -platform, -display (X11) and -platformpluginpath, the last given of each;
    // empty when not given.
    QString platform;
    QString display;
    QString platformPluginPath;
};

struct ParseResult {
    std::optional<CommandLine> commandLine;
    // Without a command line: what is wrong, naming the option, value or argument, as
    // one line without the program's name ("unknown option '--foo'").
    QString error;
};

// arguments[0] is the program, as QCoreApplication::arguments() gives it. Only names
// are checked here: whether --device or --instrument names an entry is for later.
ParseResult parseCommandLine(const QStringList& arguments);

// The text --help prints: usage, every option, the exit statuses.
QString helpText();
// The text --version prints: "Zelbrin 1.0.0" (the version the About window shows) on its
// first line, which scripts read, then the copyright and the GNU GPL's notice.
QString versionText();

// In English; printed in the program's language.
inline constexpr const char* UsageHint =
    QT_TRANSLATE_NOOP("CommandLine", "Try 'zelbrin --help' for more information.");

}  // namespace zelbrin::cli
