// SPDX-License-Identifier: GPL-3.0-or-later
// Zelbrin's icon: one picture of a row of piano keys, shown by the main window and the About
// window alike. The pixels are the PNGs compiled into the program; nothing is drawn at run time.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace zelbrin::ui {

// Every size the desktop asks for (16 to 256 pixels), each drawn for its size rather than scaled.
QIcon zelbrinIcon();

// The main window's icon: the sizes window managers show (16 to 128 pixels), which are
// all turned into the window's icon property as the window opens; the 256-pixel one, as
// many pixels as all the others together, is left to the desktop's icon theme.
QIcon zelbrinWindowIcon();

// The 48 x 48 picture itself, as the About window shows it: 48 x 48 logical pixels, made from the
// nearest larger drawing on a screen of more than one device pixel per logical pixel.
QPixmap zelbrinPicture(qreal devicePixelRatio = 1.0);

}  // namespace zelbrin::ui
