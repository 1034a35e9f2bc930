// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the icon from the compiled-in resources. zelbrin_ui is a static library, so its resources
// are registered here, by the code that reads them, instead of by whichever program links it.
#include "ui/app_icon.h"

#include <QImageReader>
#include <array>

// Q_INIT_RESOURCE declares the resource's initializer where it stands, so it must stand outside
// every namespace.
static void initIconResources() {
    Q_INIT_RESOURCE(zelbrin_icons);
}

namespace {

void registerIconResources() {
    static const bool registered = (initIconResources(), true);
    (void)registered;
}

QString iconFile(int size) {
    return QStringLiteral(":/icons/zelbrin-%1.png").arg(size);
}

}  // namespace

namespace zelbrin::ui {

QIcon zelbrinIcon() {
    registerIconResources();
    QIcon icon;
    for (const int size : std::array{16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(iconFile(size), QSize(size, size));
    return icon;
}

QIcon zelbrinWindowIcon() {
    registerIconResources();
    QIcon icon;
    // Read as PNG outright: finding the format out would load every image plugin.
    for (const int size : std::array{16, 22, 24, 32, 48, 64, 128}) {
        QImageReader reader(iconFile(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

QPixmap zelbrinPicture(qreal devicePixelRatio) {
    return zelbrinIcon().pixmap(QSize(48, 48), devicePixelRatio);
}

}  // namespace zelbrin::ui
