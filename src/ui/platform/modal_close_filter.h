// SPDX-License-Identifier: GPL-3.0-or-later
// A window's close box while a modal message box waits: on X11 the toolkit drops a window
// manager's close request for a window that a modal box blocks, so the close box would do
// nothing until the box is dismissed. This filter sees the request first and calls back.
// On Windows the blocked window cannot be clicked at all, and elsewhere the filter does
// nothing.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

class QWidget;

namespace zelbrin::ui {

class ModalCloseFilter : public QAbstractNativeEventFilter {
public:
    // Install with QCoreApplication::installNativeEventFilter; window must outlive it.
    // onClose runs queued on window's thread, so inside the box's own loop, for a close
    // request to window while it shows and a modal box is up.
    ModalCloseFilter(QWidget& window, std::function<void()> onClose);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget& window_;
    std::function<void()> onClose_;
    std::uint32_t wmProtocols_ = 0;
    std::uint32_t wmDeleteWindow_ = 0;
};

}  // namespace zelbrin::ui
