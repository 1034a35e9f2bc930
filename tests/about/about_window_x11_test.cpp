// SPDX-License-Identifier: GPL-3.0-or-later
// What a window manager reads from the About window on a real X server: its caption, a fixed
// size, a close box without minimize and maximize, no task-bar button and no owner.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/qt_warning_guard.h"
#include "ui/about_window.h"

using zelbrin::ui::AboutWindow;

namespace {

// Shows the About window on the xcb platform and reads back, over Qt's own connection to the X
// server, the properties set on it. X11Reader turns a property's name into an atom and fetches the
// value into a Property, whose words or bytes the tests compare with what they expect. The check
// in initTestCase has to come first, because the reader's lookups use the connection without
// testing it. Both tests wait until the window is exposed before they read.
struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::vector<std::uint32_t> words;  // format 32 properties
    QByteArray bytes;                  // format 8 properties
};

// Borrows the connection that the Qt application owns, so nothing here closes it.
class X11Reader {
public:
    X11Reader() {
        // On another platform than xcb the interface is null; the connection then stays null and
        // connected() tells so.
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        connection_ = x11 ? x11->connection() : nullptr;
    }
    bool connected() const { return connection_ != nullptr; }

    // The 0 lets the server create a name it doesn't know yet, so a hint nobody has set shows up
    // as an empty Property, not as a failed lookup. Without a reply the result is XCB_ATOM_NONE.
    xcb_atom_t atom(const char* name) const {
        const auto cookie =
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    }

    // Reads without deleting the property, whatever its type, and takes at most 1024 units of four
    // bytes. For a property that isn't set the type stays XCB_ATOM_NONE and both containers stay
    // empty.
    Property read(xcb_window_t window, xcb_atom_t property) const {
        const auto cookie =
            xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
        Property result;
        if (reply) {
            result.type = reply->type;
            const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
            const int length = xcb_get_property_value_length(reply);
            // The format is the number of bits in an item, while the length counts bytes: 36 bytes
            // of format 32 give 9 words.
            if (reply->format == 32) {
                result.words.resize(static_cast<std::size_t>(length) / 4);
                std::memcpy(result.words.data(), data, result.words.size() * 4);
            } else if (reply->format == 8) {
                result.bytes = QByteArray(data, length);
            }
        }
        // The value lies inside the reply, so it must be copied out before this. xcb leaves
        // freeing to the caller, and a null reply does no harm here.
        std::free(reply);
        return result;
    }

private:
    xcb_connection_t* connection_ = nullptr;
};

}  // namespace

class AboutWindowX11Test : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the tests and skips them all if it fails.
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(X11Reader().connected());
    }

    void windowManagerHints() {
        AboutWindow* about = AboutWindow::showAbout();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        const X11Reader x;
        const auto window = static_cast<xcb_window_t>(about->winId());

        QCOMPARE(x.read(window, x.atom("_NET_WM_NAME")).bytes, QByteArray("About Zelbrin"));

        // Never above the main window by the window manager's rules for transients.
        QCOMPARE(x.read(window, XCB_ATOM_WM_TRANSIENT_FOR).type, xcb_atom_t{XCB_ATOM_NONE});

        const Property state = x.read(window, x.atom("_NET_WM_STATE"));
        // Exactly one entry: both a missing and a doubled atom fail.
        QVERIFY2(
            std::count(state.words.begin(), state.words.end(), x.atom("_NET_WM_STATE_SKIP_TASKBAR")) == 1,
            "the window asks for no task-bar button");

        // WM_NORMAL_HINTS: flags, x, y, width, height, min width, min height, max width, max height, ...
        const Property hints = x.read(window, XCB_ATOM_WM_NORMAL_HINTS);
        // The maximum height is word 8, so nine words are needed; an unset property has none and
        // stops here.
        QVERIFY(hints.words.size() >= 9);
        // These flags tell which fields count. Without them a window manager may ignore the sizes,
        // however right they are.
        constexpr std::uint32_t minSize = 1u << 4, maxSize = 1u << 5;
        QVERIFY((hints.words[0] & minSize) && (hints.words[0] & maxSize));
        // X counts device pixels, and the casts drop the fraction: at a ratio of 1.5, 382 by 237
        // becomes 573 by 355.
        const qreal ratio = about->devicePixelRatio();
        const auto width = static_cast<std::uint32_t>(382 * ratio),
                   height = static_cast<std::uint32_t>(237 * ratio);
        // Minimum and maximum must be equal, which is what keeps the window from being resized.
        QCOMPARE(hints.words[5], width);
        QCOMPARE(hints.words[6], height);
        QCOMPARE(hints.words[7], width);
        QCOMPARE(hints.words[8], height);

        // _MOTIF_WM_HINTS: flags, functions, decorations.
        const Property motif = x.read(window, x.atom("_MOTIF_WM_HINTS"));
        QVERIFY(motif.words.size() >= 3);
        constexpr std::uint32_t functionMinimize = 1u << 3, functionMaximize = 1u << 4,
                                functionClose = 1u << 5;
        // Bit 5 means close among the functions but minimize among the decorations, so each mask
        // belongs to its own word.
        constexpr std::uint32_t decorationMinimize = 1u << 5, decorationMaximize = 1u << 6;
        QVERIFY(motif.words[1] & functionClose);
        QVERIFY(!(motif.words[1] & (functionMinimize | functionMaximize)));
        QVERIFY(!(motif.words[2] & (decorationMinimize | decorationMaximize)));
    }

    // A window loaded again is a new X window: the hint must come with every Load.
    void hintSurvivesReloading() {
        AboutWindow::showAbout()->close();
        // Closing may take effect only later, in the event loop. Waiting for current() to become
        // null makes sure that the next showAbout() doesn't start from the old window.
        QTRY_VERIFY(AboutWindow::current() == nullptr);
        AboutWindow* about = AboutWindow::showAbout();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        const X11Reader x;
        const Property state = x.read(static_cast<xcb_window_t>(about->winId()), x.atom("_NET_WM_STATE"));
        QCOMPARE(std::count(state.words.begin(), state.words.end(), x.atom("_NET_WM_STATE_SKIP_TASKBAR")), 1);
    }
};

// The test class has Q_OBJECT in a .cpp file, so the moc output must be included below, after the
// class.
ZELBRIN_QTEST_MAIN(AboutWindowX11Test)
#include "about_window_x11_test.moc"
