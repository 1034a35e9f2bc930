// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the window can open at all: a platform plugin of the name asked for, and for
// X11 or Wayland a display that answers, looked for before Qt starts, since Qt aborts
// the program (a core, status 134) when it finds neither. Whether another platform's
// plugin (offscreen, minimal, eglfs, ...) that is there can start is left to Qt.
#pragma once

#include <QString>
#include <optional>

namespace zelbrin::cli {

class DisplayCheck {
public:
    // platform: Qt's -platform option, else empty for QT_QPA_PLATFORM, else Qt's default
    // (X11 or Wayland, whose plugin is taken as there); display: Qt's -display option,
    // else empty for $DISPLAY; pluginPath: Qt's -platformpluginpath, else empty for
    // QT_QPA_PLATFORM_PLUGIN_PATH.
    DisplayCheck(const QString& platform, const QString& display, const QString& pluginPath = {});
    // Releases the connection, if still held.
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // The line that says which platforms and displays were tried and why none will do
    // (no plugin of that name, no display that answers); nothing when one will, when a
    // platform asked for has its plugin and is neither X11 nor Wayland, and on systems
    // without X11 and Wayland.
    const std::optional<QString>& missing() const { return missing_; }

    // The X11 connection of the check is held until this, so that an X server that
    // resets when its last client leaves (as Xvfb does by default) does not reset
    // between the check and Qt's own connection: call it once Qt has connected.
    void release();

private:
    std::optional<QString> missing_;
    void* x11_ = nullptr;  // the xcb connection, when one was made and is held
};

}  // namespace zelbrin::cli
