// SPDX-License-Identifier: GPL-3.0-or-later
// A platform plugin as far as Qt's plugin metadata goes, for the display check's tests:
// it names the platforms "wayland" and "wayland-egl" (whose plugins this machine may
// lack) and "zelbrin-test", found only where the tests point the plugin path. Nothing
// loads it.
#include <QObject>

class TestPlatformPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE
                          "test_platform_plugin.json")
};

#include "test_platform_plugin.moc"
