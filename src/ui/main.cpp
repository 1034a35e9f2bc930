// SPDX-License-Identifier: GPL-3.0-or-later
// The program: speaks the user's language, reads its command line (what prints or writes
// and ends runs without a window), chooses the platform's MIDI services (Windows' own
// multimedia services there, the system services elsewhere), runs the main window's
// start-up on the entries the command line chose and the event loop, and ends when the
// window's exit says so. On POSIX systems SIGTERM, SIGHUP (the session ending) and SIGINT
// (Ctrl+C in a terminal) take the same exit as the close box at every moment from main's
// first line, so the device is closed and no note is left sounding; one ignored at the
// start stays ignored. On Windows the session's end closes the window, which takes that
// exit anyway.
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include "backends/windows/windows_midi_services.h"
#else
#include <unistd.h>

#include <cstdio>

#include "backends/system/common/bounded_call.h"
#include "backends/system/system_midi_services.h"
#endif

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <memory>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/display_check.h"
#include "i18n/translations.h"
#include "ui/first_paint.h"
#include "ui/main_window.h"
#include "ui/message_box_presenter.h"
#include "ui/modal_exit_key.h"
#include "ui/platform/keyboard_repeat.h"
#include "ui/platform/modal_close_filter.h"
#include "ui/platform/termination_signals.h"
#include "ui/sparing_icon_style.h"
#include "zelbrin/app_id.h"
#include "zelbrin/version.h"

namespace {

std::unique_ptr<zelbrin::midi::MidiServices> makePlatformMidiServices() {
#if defined(Q_OS_WIN)
    return zelbrin::midi::makeWindowsMidiServices();
#else
    return zelbrin::midi::makeSystemMidiServices();
#endif
}

#if defined(Q_OS_WIN)
[[nodiscard]] int endProcess(int status) {
    return status;
}
#else
// A call into a stalled JACK server that was given up on may still be blocked inside
// libjack, whose static destructors would then hang or crash: the process ends with
// _exit, once everything of its own is closed and its output flushed.
[[nodiscard]] int endProcess(int status) {
    if (zelbrin::midi::abandonedBlockedCalls()) {
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}
#endif

// commandLineApp makes way for the window's application object: only one may exist.
int runProgram(int& argc, char** argv, std::unique_ptr<QCoreApplication> commandLineApp,
               zelbrin::i18n::Translations& translations, zelbrin::midi::MidiServices& services,
               zelbrin::cli::DisplayCheck& display, zelbrin::midi::StartRows rows,
               const zelbrin::cli::CommandLine& line) {
    commandLineApp.reset();
    QApplication app(argc, argv);
    translations.install();
    display.release();
    if (zelbrin::ui::terminationRequested()) return 0;
    QApplication::setApplicationName(QString::fromUtf8(zelbrin::AppTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(zelbrin::VersionString));
    // Wayland matches the windows to the installed .desktop entry, and so to the icon, by this name.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(zelbrin::AppId));
    QApplication::setQuitOnLastWindowClosed(false);
    zelbrin::ui::useDetectableAutoRepeat();
    zelbrin::ui::useSparingIconStyle();

    zelbrin::ui::MessageBoxPresenter presenter;
    zelbrin::ui::MainWindow window(services, presenter,
                                   QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    QObject::connect(&window, &zelbrin::ui::MainWindow::ended, &app, [&presenter] {
        presenter.silence();
        QCoreApplication::exit(0);
    });
    zelbrin::ui::routeTerminationSignals(window, [&window] { window.onExitClick(); });
    zelbrin::ui::ModalCloseFilter closeWhileModal(window, [&window] { window.onExitClick(); });
    app.installNativeEventFilter(&closeWhileModal);
    zelbrin::ui::ModalExitKey exitKeyWhileModal(window);
    app.installEventFilter(&exitKeyWhileModal);
    window.setPlaying(line.playing);
    window.setMidiThrough(line.midiThrough);
    // Caught while the window was built: start-up ends before it begins.
    if (zelbrin::ui::terminationRequested()) return 0;
    window.startUp(rows);
    if (window.exiting()) return 0;
    zelbrin::ui::callAtFirstPaint(window, [&services] { services.startDeferredWork(); });
    return QApplication::exec();
}

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments += QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    zelbrin::ui::catchTerminationSignals();
    namespace cli = zelbrin::cli;
    // The user's language from the first line on: the command line's texts, Qt's among
    // them, are translated through an application object of their own, which needs no
    // display.
    zelbrin::i18n::Translations translations;
    auto commandLineApp = std::make_unique<QCoreApplication>(argc, argv);
    translations.install();
    const cli::ParseResult parsed = cli::parseCommandLine(argumentsOf(argc, argv));
    if (!parsed.commandLine) return cli::reportUsageError(parsed.error);
    const cli::CommandLine& line = *parsed.commandLine;
    if (line.action != cli::Action::StartWindow) zelbrin::ui::releaseTerminationSignals();
    if (line.action == cli::Action::ListDevices) {
        std::unique_ptr<zelbrin::midi::MidiServices> services = makePlatformMidiServices();
        const int status = cli::listDevices(*services);
        services.reset();
        return endProcess(status);
    }
    if (line.action != cli::Action::StartWindow) return cli::runCommand(line);

    cli::DisplayCheck display(line.platform, line.display, line.platformPluginPath);
    if (display.missing()) return cli::reportNoDisplay(*display.missing());
    if (zelbrin::ui::terminationRequested()) return 0;
    // Then at once: the services look for the sound servers while the window is built.
    std::unique_ptr<zelbrin::midi::MidiServices> services = makePlatformMidiServices();
    const std::optional<zelbrin::midi::StartRows> rows = cli::chooseStartRows(line, *services);
    int status = cli::ExitUsage;
    if (rows)
        status = zelbrin::ui::terminationRequested()
                     ? 0
                     : runProgram(argc, argv, std::move(commandLineApp), translations, *services, display,
                                  *rows, line);
    services.reset();
    return endProcess(status);
}
