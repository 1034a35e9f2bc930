// SPDX-License-Identifier: GPL-3.0-or-later
// Places and sizes are designed in twips; the window lays itself out in logical pixels
// at 15 twips each (96 dpi), and Qt's device-pixel ratio scales that on HiDPI screens.
#pragma once

#include <QRect>

namespace zelbrin::ui {

inline constexpr int TwipsPerPixel = 15;

constexpr int twips(int value) {
    return value / TwipsPerPixel;
}
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

}  // namespace zelbrin::ui
