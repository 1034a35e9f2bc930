// Whether the window can open at all: an X11 or Wayland display that answers, looked
// for before Qt starts, since Qt aborts the program when its platform finds none.
// Platforms other than those two (offscreen, minimal, eglfs, ...) are left to Qt.
#pragma once

#include <QString>
#include <optional>

namespace zelbrin::cli {

class DisplayCheck {
public:
    // platform: Qt's -platform option, else empty for QT_QPA_PLATFORM, else Qt's default
    // (X11 or Wayland); display: Qt's -display option, else empty for $DISPLAY.
    DisplayCheck(const QString& platform, const QString& display);
    // Releases the connection, if still held.
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // The line that says which displays were tried and why none answered; nothing when
    // one answers, when another platform was asked for, and on systems without X11 and
    // Wayland.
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
