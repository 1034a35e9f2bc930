// SPDX-License-Identifier: GPL-3.0-or-later
// The application's own style, with one icon read only when it is first drawn: the menu
// bar's extension button (shown only when the menus overflow the bar), which every menu
// bar asks its style for as it is built. Reading that icon at once makes Qt probe its
// file with every image-format plugin installed, so all of them were loaded before the
// window showed (time and memory for an icon seldom seen; see docs/benchmarks.md).
#pragma once

#include <QProxyStyle>

namespace zelbrin::ui {

class SparingIconStyle : public QProxyStyle {
public:
    // Takes ownership of base, as QProxyStyle does.
    explicit SparingIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes the application's style (the one Qt chose, or -style named) a SparingIconStyle
// over a new instance of it. Call after the QApplication exists and before any widget.
void useSparingIconStyle();

}  // namespace zelbrin::ui
