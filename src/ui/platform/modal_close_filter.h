// The main window's close box while a modal message box waits: on X11 the toolkit drops
// a window manager's close request for a window that a modal box blocks, so the close
// box would do nothing until the box is dismissed. This filter sees the request first
// and runs the window's exit. On Windows the blocked window cannot be clicked at all, and
// elsewhere the filter does nothing.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>

namespace zelbrin::ui {

class MainWindow;

class ModalCloseFilter : public QAbstractNativeEventFilter {
public:
    // Install with QCoreApplication::installNativeEventFilter; window must outlive it.
    explicit ModalCloseFilter(MainWindow& window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    MainWindow& window_;
    std::uint32_t wmProtocols_ = 0;
    std::uint32_t wmDeleteWindow_ = 0;
};

}  // namespace zelbrin::ui
