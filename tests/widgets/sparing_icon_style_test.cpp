// SPDX-License-Identifier: GPL-3.0-or-later
// The style's deferred icon: a menu bar built under it loads no image-format plugin, as
// one built under the plain style does, and every icon it hands out draws as the base
// style's own.
#include "ui/sparing_icon_style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QtTest>
#include <memory>

namespace {

// Reads the process's own memory map, where a loaded plugin library shows up under its path. A map
// that cannot be opened counts as no plugin.
bool imagePluginMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// A missing plugin directory gives the same empty list as an empty one, so both count as not
// installed.
bool imagePluginsInstalled() {
    const QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"));
    return !dir.entryList(QDir::Files).isEmpty();
}

// The window is gone on return, but a plugin it caused to load stays mapped, so callers can check
// afterwards. A QVERIFY that fails here returns only from this helper; the caller runs on.
void showAMenuBar() {
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&Demo"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

}  // namespace

// Qt Test runs the slots in declaration order within one process, so the application style and
// loaded plugins carry over from one test to the next.
class SparingIconStyleTest : public QObject {
    Q_OBJECT

private slots:
    // In this order: once a plugin is loaded it stays.
    void aMenuBarLoadsNoImagePlugin() {
        // With no plugins to load, the last check would pass without proving anything.
        if (!imagePluginsInstalled()) QSKIP("no image-format plugins installed");
        zelbrin::ui::useSparingIconStyle();
        QVERIFY(dynamic_cast<zelbrin::ui::SparingIconStyle*>(QApplication::style()) != nullptr);
        showAMenuBar();
        QVERIFY(!imagePluginMapped());
    }

    void underThePlainStyleItLoadsThem() {
        if (!imagePluginsInstalled()) QSKIP("no image-format plugins installed");
        // The application takes ownership of the new style and deletes the one it replaces.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
        showAMenuBar();
        // Also shows that imagePluginMapped() can see a loaded plugin, which the first test's
        // negative result relies on.
        QVERIFY2(imagePluginMapped(),
                 "Qt no longer probes the extension icon: the sparing style has no work");
    }

    void iconsDrawAsTheBaseStylesOwn_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<qreal>("pixelRatio");
        // Three icons at two ratios make six rows; at ratio 2 a 16 x 16 request may give up to 32
        // x 32 device pixels.
        for (const qreal ratio : {1.0, 2.0}) {
            const QByteArray at = " at " + QByteArray::number(ratio);
            QTest::newRow("horizontal extension" + at)
                << int(QStyle::SP_ToolBarHorizontalExtensionButton) << ratio;
            QTest::newRow("vertical extension" + at)
                << int(QStyle::SP_ToolBarVerticalExtensionButton) << ratio;
            QTest::newRow("warning, passed on" + at) << int(QStyle::SP_MessageBoxWarning) << ratio;
        }
    }
    void iconsDrawAsTheBaseStylesOwn() {
        QFETCH(int, which);
        QFETCH(qreal, pixelRatio);
        const auto pixmap = static_cast<QStyle::StandardPixmap>(which);
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("fusion")));
        zelbrin::ui::SparingIconStyle sparing(QStyleFactory::create(QStringLiteral("fusion")));
        const QImage expected = plain->standardIcon(pixmap).pixmap(QSize(16, 16), pixelRatio).toImage();
        // Two null images compare equal, so an icon that drew nothing must be ruled out before the
        // comparison.
        QVERIFY(!expected.isNull());
        const QIcon icon = sparing.standardIcon(pixmap);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(QSize(16, 16), pixelRatio).toImage(), expected);
        QCOMPARE(icon.actualSize(QSize(16, 16)), plain->standardIcon(pixmap).actualSize(QSize(16, 16)));
    }
};

QTEST_MAIN(SparingIconStyleTest)
#include "sparing_icon_style_test.moc"
