// SPDX-License-Identifier: GPL-3.0-or-later
// The face the windows were designed in, at a given size: "MS Sans Serif", and where it is
// missing, Qt's sans-serif substitute. On Windows the system's own dialog face takes its
// place (the one its message boxes use: Segoe UI, Tahoma on older systems and Wine), as
// "MS Sans Serif" is a bitmap face there, of a few fixed sizes, that neither scales with
// the screen nor has a bold.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QtGlobal>

namespace zelbrin::ui {

inline QFont dialogFont(double pointSize, bool bold) {
#if defined(Q_OS_WIN)
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
#else
    QFont font(QStringLiteral("MS Sans Serif"));
#endif
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace zelbrin::ui
