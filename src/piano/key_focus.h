// SPDX-License-Identifier: GPL-3.0-or-later
// What the piano logic needs from the window besides the pressed state (PressedKeys):
// the input focus, which key-downs and presses on the lists give to key 0.
#pragma once

namespace zelbrin::piano {

class KeyFocus {
public:
    virtual ~KeyFocus() = default;
    // Gives the input focus to key 0, where the computer keyboard plays the piano.
    virtual void focusFirstKey() = 0;
};

}  // namespace zelbrin::piano
