// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/display_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define ZELBRIN_X11_OR_WAYLAND 1
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif
#if defined(ZELBRIN_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace zelbrin::cli {

namespace {

#if defined(ZELBRIN_X11_OR_WAYLAND)
// Why the X11 display does not answer, or nothing when it does (its connection then in
// connection, when it could be made here).
std::optional<QString> x11Unreachable(const QString& displayOption, void*& connection) {
    const QByteArray name = displayOption.isEmpty() ? qgetenv("DISPLAY") : displayOption.toLocal8Bit();
    if (name.isEmpty()) return QCoreApplication::translate("CommandLine", "DISPLAY is not set");
#if defined(ZELBRIN_HAVE_XCB)
    xcb_connection_t* x11 = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(x11) != 0) {
        xcb_disconnect(x11);
        return QCoreApplication::translate("CommandLine", "the X11 display '%1' does not answer")
            .arg(QString::fromLocal8Bit(name));
    }
    connection = x11;
#else
    (void)connection;
#endif
    return std::nullopt;
}

// Why no Wayland compositor answers, or nothing when one does: the socket that
// libwayland's wl_display_connect(NULL) would use.
std::optional<QString> waylandUnreachable() {
    // A connection handed down by the compositor itself: not to be touched here.
    if (!qgetenv("WAYLAND_SOCKET").isEmpty()) return std::nullopt;
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    QByteArray path = display.isEmpty() ? QByteArrayLiteral("wayland-0") : display;
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return display.isEmpty()
                       ? QCoreApplication::translate("CommandLine", "WAYLAND_DISPLAY is not set")
                       : QCoreApplication::translate("CommandLine",
                                                     "XDG_RUNTIME_DIR is not set for WAYLAND_DISPLAY");
        path = runtime + '/' + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return QCoreApplication::translate("CommandLine", "the Wayland socket path '%1' is too long")
            .arg(QString::fromLocal8Bit(path));
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answered =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    if (answered) return std::nullopt;
    if (display.isEmpty()) return QCoreApplication::translate("CommandLine", "WAYLAND_DISPLAY is not set");
    return QCoreApplication::translate("CommandLine", "no Wayland compositor answers at '%1'")
        .arg(QString::fromLocal8Bit(path));
}
#endif

#if defined(ZELBRIN_X11_OR_WAYLAND)
// The names of the platform plugins Qt would find, in lower case, sorted: in the plugin
// path given (-platformpluginpath, else QT_QPA_PLATFORM_PLUGIN_PATH), then in the
// platforms folder of each library path (QT_PLUGIN_PATH's folders, Qt's plugin folder,
// the program's own folder), and among the plugins linked in. Each file's metadata is
// read as Qt reads it, without loading the library.
QStringList platformPluginNames(const QString& pluginPathOption) {
    static const QString Interface =
        QStringLiteral("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface");
    QStringList folders;
    const QString given =
        pluginPathOption.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH") : pluginPathOption;
    if (!given.isEmpty()) folders += given;
    QStringList libraryPaths =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    libraryPaths += QLibraryInfo::path(QLibraryInfo::PluginsPath);
    if (const QFileInfo program(QStringLiteral("/proc/self/exe")); program.exists())
        libraryPaths += program.canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    for (const QString& path : libraryPaths) folders += path + QStringLiteral("/platforms");

    QStringList names;
    const auto addKeys = [&names](const QJsonObject& metaData) {
        if (!metaData.value(QStringLiteral("IID")).toString().startsWith(Interface)) return;
        for (const QJsonValue key :
             metaData.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
            names += key.toString().toLower();
    };
    for (const QString& folder : folders) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            if (!QLibrary::isLibrary(file.fileName())) continue;
            addKeys(QPluginLoader(file.absoluteFilePath()).metaData());
        }
    }
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) addKeys(plugin.metaData());
    names.sort();
    names.removeDuplicates();
    return names;
}
#endif

}  // namespace

DisplayCheck::DisplayCheck([[maybe_unused]] const QString& platformOption,
                           [[maybe_unused]] const QString& displayOption,
                           [[maybe_unused]] const QString& pluginPath) {
#if defined(ZELBRIN_X11_OR_WAYLAND)
    const QString platforms =
        platformOption.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : platformOption;
    // A list to fall back through ("wayland;xcb"), each name with its own options after
    // ':'. Qt matches a name to its plugin in either case; the plugins are read only when
    // a platform is named, never on the default start.
    const QStringList entries = platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Qt's default on these systems is X11 or Wayland, whichever the session has.
    bool tryX11 = entries.isEmpty();
    bool tryWayland = entries.isEmpty();
    QStringList reasons;
    QStringList plugins;
    QStringList missingPlugins;
    for (const QString& entry : entries) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).toLower();
        if (plugins.isEmpty()) plugins = platformPluginNames(pluginPath);
        if (!plugins.contains(name)) {
            missingPlugins += QStringLiteral("'%1'").arg(entry.section(QLatin1Char(':'), 0, 0));
        } else if (name == QLatin1String("xcb")) {
            tryX11 = true;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            tryWayland = true;
        } else {
            return;
        }
    }
    if (!missingPlugins.isEmpty()) {
        reasons += QCoreApplication::translate("CommandLine", "Qt has no platform plugin %1 (it has %2)")
                       .arg(missingPlugins.join(QCoreApplication::translate("CommandLine", " or ")),
                            plugins.isEmpty() ? QCoreApplication::translate("CommandLine", "none")
                                              : plugins.join(QStringLiteral(", ")));
    }
    if (tryX11) {
        const std::optional<QString> reason = x11Unreachable(displayOption, x11_);
        if (!reason) return;
        reasons += *reason;
    }
    if (tryWayland) {
        const std::optional<QString> reason = waylandUnreachable();
        if (!reason) return;
        reasons += *reason;
    }
    missing_ = QCoreApplication::translate("CommandLine", "no display to open the window on: %1")
                   .arg(reasons.join(QCoreApplication::translate("CommandLine", ", and ")));
#endif
}

DisplayCheck::~DisplayCheck() {
    release();
}

void DisplayCheck::release() {
#if defined(ZELBRIN_HAVE_XCB)
    if (x11_ != nullptr) xcb_disconnect(static_cast<xcb_connection_t*>(x11_));
#endif
    x11_ = nullptr;
}

}  // namespace zelbrin::cli
